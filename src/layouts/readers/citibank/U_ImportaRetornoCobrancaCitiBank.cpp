/*
 * Builds the card that reads bank 745's return lines from a local reason table and one list of
 * steps for the detail line. The steps take fixed columns, counted from 1 and given as start and
 * length, and leave the account and title keys on the Linha for later steps. A key therefore has
 * to be read before the lookup that uses it.
 */
#include "layouts/readers/citibank/U_ImportaRetornoCobrancaCitiBank.h"
#include "layouts/readers/CartaoBanco.h"

namespace U_ImportaRetornoCobrancaCitiBank {

using namespace kel::retorno::leitor;

namespace {

// The reasons of the settlements (6, 17), write-offs (10) and notary (15);
// every other occurrence reads the rejection list.
const TabelaMotivos& motivos()
{
    // The occurrence is part of the key because a code changes meaning with it: "11" under
    // occurrence 10 is a write-off ordered on-line by the client, while in the QualquerOcorrencia
    // column it is an invalid form of registration. Codes are text, so the leading zero of "09"
    // counts.
    static const TabelaMotivos t{
        {6,
         {
             {"01", "Por saldo"},
             {"02", "Por conta"},
             {"03", "No próprio Banco"},
             {"04", "Compensação Eletrônica (CEL)"},
             {"05", "Compensação Convencional"},
             {"07", "Após feriado local"},
         }},
        {10,
         {
             {"09", "Comandada pelo Banco"},
             {"10", "Comandada Cliente/CNAB"},
             {"11", "Comandada Cliente On-line"},
             {"12", "Decurso de Prazo Cliente"},
             {"13", "Decurso de Prazo Banco"},
             {"14", "Protestado"},
         }},
        {15,
         {
             {"08", "Em cartório"},
         }},
        {17,
         {
             {"01", "Por saldo"},
             {"02", "Por conta"},
             {"03", "No próprio Banco"},
             {"04", "Compensação Eletrônica (CEL)"},
         }},
        {TabelaMotivos::QualquerOcorrencia,
         {
             {"09", "Nosso Número duplicado"},
             {"11", "Forma de cadastro do título inválida"},
             {"15", "Caracter stica da cobrança incompleta"},
             {"16", "Id. registro de dados diferente de 1 (pos.1)"},
             {"18", "Vencimento fora do prazo de operação"},
             {"19", "Rejeitado por processo de crédito"},
             {"22", "Número bancário inválido (pos.63)"},
             {"23", "Nosso Número já validado anteriormente"},
             {"24", "Código de carteira inválido (pos. 108)"},
             {"25", "Id. Ocorrência inválido (pos.109)"},
             {"26", "Seu número inválido (pos. 111)"},
             {"27", "Data de vencimento inválida (pos. 121)"},
             {"28", "Valor do t tulo inválido (pos.127)"},
             {"29", "Banco cobrador inválido (pos.140)"},
             {"30", "Desconto a conceder não confere"},
             {"31", "Tipo de emissão inválida (pos.148)"},
             {"32", "Código de aceite diferente de N (pos. 150)"},
             {"33", "Data de emissão inválida (pos.151)"},
             {"34", "Cod. Instrução inválido (pos.157)"},
             {"38", "Prazo para protesto inválido (t tulo à vencer)"},
             {"39", "Pedido de protesto não permitido para o t tulo"},
             {"41", "Tipo ou n.º inscrição sacado inválida (pos.219)"},
             {"43", "Falta nome do sacado (pos.235)"},
             {"44", "Falta endereço do sacado (pos.275)"},
             {"46", "Cep inválido ou praça não coberta (pos.330)"},
             {"47", "Falta Cidade do sacado (pos.335)"},
             {"48", "Falta Sigla da UF do sacado ( os.350)"},
             {"49", "Sigla UF incompatível com o CEP"},
             {"50", "Número de seq. de dados inválida (pos.395)"},
             {"52", "Id.de trailler diferente de 9"},
         }},
    };
    return t;
}

} // namespace

namespace {

Cartao montaCartao()
{
    // Only the record list is set below; everything else on the card stays as cartaoDoBanco
    // returned it for bank 745.
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_citibank"),
                             QStringLiteral("CitiBank"), QStringLiteral("CitiBank"), 745);
    TipoRegistro detalhe;
    // The three types share one column map; a type with other positions would need a TipoRegistro
    // of its own.
    detalhe.filtro = tipos({QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("8")});
    // SEU_NUMERO takes 38-62 whole, and the same characters are read again as the account key
    // (38-47) and the title key (48-62). VALOR_DESPESA is set from 176-188 and then increased by
    // 189-201, so those two steps cannot be swapped: 300 and 45 give 345. The reason step splits
    // 302-321 into ten codes of two characters.
    detalhe.campos = {
        identificacaoTexto(CODIGO_EMPRESA_BANCO, 18, 20),
        texto(SEU_NUMERO, 38, 25),
        // The file's title key is the title: there is no title lookup.
        passo([](Linha& l) {
            // Fifteen digits stay below 2^53, so a double holds the key exactly.
            l.chaveTitulo = l.numero(48, 15);
            l.grava(SEQUENCIAL_TITULO_RECEBER, l.chaveTitulo);
        }),
        texto(NOSSO_NUMERO, 65, 12),
        chaveConta(38, 10),
        localizaConta(),
        numero(CODIGO_OCORRENCIA, 109, 2),
        data6(DATA_MOVIMENTO, 111),
        valor(VALOR_DESPESA, 176, 13),
        somaValor(VALOR_DESPESA, 189, 13),
        valor(VALOR_PAGO, 254, 13),
        dataCredito(296, 111, false),
        motivos(302, 20, 2, motivos()),
        numero(LINHA, 395, 6),
    };
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaCitiBank

// montaCartao is named without its namespace, so the expression has to be expanded inside the one
// given as the first argument.
KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaCitiBank, montaCartao())
