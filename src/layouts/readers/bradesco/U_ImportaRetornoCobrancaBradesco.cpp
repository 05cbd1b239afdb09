#include "layouts/readers/bradesco/U_ImportaRetornoCobrancaBradesco.h"
#include "layouts/readers/bradesco/MotivosBradesco.h"

namespace U_ImportaRetornoCobrancaBradesco {

using namespace kel::retorno::leitor;

const Cartao& cartao()
{
    static const Cartao c = [] {
        Cartao c;
        c.exportacao = QStringLiteral("ex_importa_retorno_cobranca_bradesco");
        c.mensagemNome = mensagemNome(QStringLiteral("Bradesco"));
        c.mensagemCnab240 = mensagemCnab240(QStringLiteral("Bradesco"));
        c.bancos = Bancos::todos(237);
        c.itens = {cnab400, cnab444};
        // The "02" record's date stands in for a blank credit date.
        c.cabecalho = cabecalhoData(QStringLiteral("02"), 380, 6);
        TipoRegistro detalhe;
        detalhe.filtro = tipos({QStringLiteral("1")});
        detalhe.campos = {
            limpa(CODIGO_EMPRESA_BANCO),
            texto(SEU_NUMERO, 38, 25),
            chaveTitulo(48, 15),
            texto(NOSSO_NUMERO, 71, 11),
            localizaTitulo(),
            chaveConta(38, 10),
            numeroConta(31, 6),
            identificacao(21, 17),
            localizaConta(),
            numero(CODIGO_OCORRENCIA, 109, 2),
            data6(DATA_MOVIMENTO, 111),
            copia(DATA_OPERACAO, DATA_MOVIMENTO),
            valor(VALOR_DESPESA, 176, 13),
            somaValor(VALOR_DESPESA, 189, 13),
            valor(VALOR_PAGO, 254, 13),
            dataCredito(296),
            motivos(319, 20, 2, motivosBradesco()),
            numero(LINHA, 395, 6),
        };
        detalhe.liquidacao = Liquidacao::instrucao();
        c.registros = {detalhe};
        return c;
    }();
    return c;
}

void ImportaRetornoCobranca(TF_ArquivoRetornoDetalhe*& form)
{
    importa(cartao(), form);
}

} // namespace U_ImportaRetornoCobrancaBradesco
