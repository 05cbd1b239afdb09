/*
 * Builds the reader card for the Itaú CNAB 400 layout from one bank's settings. The steps of the
 * detail record go into a single ordered list, with the optional ones slotted in by flags. Order
 * matters, because later steps read what earlier ones stored on the line: the operation date
 * copies the movement date, and the paid amount needs the charges. On request the card also gets a
 * hook that reports certain rejected instructions.
 */
#include "layouts/readers/itau/FormatoItau.h"
#include "layouts/readers/itau/MotivosItau.h"
#include "workbench/retorno/ContratoRetorno.h"
#include <cmath>

namespace kel::retorno::leitor {

const char* const kInstrucaoRejeitada =
    "Instrução Rejeitada! Verifique se ela foi registrada no Banco e em caso afirmativo, corrija antes de Processar! ";

Cartao cartaoFormatoItau(const AjustesItau& a)
{
    Cartao c;
    c.exportacao = a.exportacao;
    c.mensagemNome = a.mensagemNome;
    c.mensagemCnab240 = a.mensagemCnab240;
    c.bancos = a.bancos;
    c.bancosFormato = {341};   // Itaú's layout
    c.itens = {cnab400};
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    detalhe.campos = {
        texto(SEU_NUMERO, 117, 10),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 8),
        localizaTitulo(),
        chaveConta(38, 10),
    };
    if (a.numeroConta)
        detalhe.campos.push_back(numeroConta(24, 5));
    detalhe.campos.insert(detalhe.campos.end(), {
        identificacao(18, 12),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
    });
    if (a.dataOperacao)
        detalhe.campos.push_back(copia(DATA_OPERACAO, DATA_MOVIMENTO));
    detalhe.campos.push_back(valor(VALOR_DESPESA, 176, 13));
    if (a.desconto)
        detalhe.campos.push_back(valor(VALOR_DESCONTO, 241, 13));
    if (a.pagoComDespesa)
        // The paid amount of the layout leaves out the bank's charges.
        detalhe.campos.push_back(passo([](Linha& l) {
            // The charges must already be on the line, so this step has to stay after the one that
            // reads VALOR_DESPESA. With 100.00 paid and 2.50 of charges it stores 102.50; rounding
            // to cents drops the binary residue of the sum.
            double pago = l.valor(VALOR_PAGO, 254, 13);
            const double despesa = l.le(VALOR_DESPESA).toDouble();
            if (despesa > 0)
                pago = std::round((pago + despesa) * 100.0) / 100.0;
            l.grava(VALOR_PAGO, pago);
        }));
    else
        detalhe.campos.push_back(valor(VALOR_PAGO, 254, 13));
    detalhe.campos.push_back(a.creditoCaucionada ? dataCredito(296, 111, false) : data6(DATA_CREDITO, 296));
    detalhe.campos.push_back(motivos(378, 8, 2, a.motivos ? *a.motivos : motivosItau()));
    detalhe.campos.push_back(numero(LINHA, 395, 6));
    detalhe.liquidacao = a.liquidacao;
    c.registros = {detalhe};
    if (a.erroTituloNaoRegistrado)
        // A rejected instruction for a title the bank does not know: the
        // operator checks it before processing.
        c.depoisGravar = [](Linha& l) {
            // The match is on the start of the reason text, so rewording that entry in the reason
            // table, or another reason standing first, keeps the error from being recorded.
            if (l.ocorrencia() != 16 || !l.le(MOTIVO_REJEICAO).toString().startsWith(QStringLiteral("TÍTULO NÃO REGISTRADO NO SISTEMA")))
                return;
            if (ContratoRetorno* contrato = l.srv.contrato())
                contrato->RegistraErroLinha(l.le(LINHA).toInt(), QString::fromUtf8(kInstrucaoRejeitada), false);
        };
    return c;
}

} // namespace kel::retorno::leitor
