/*
 * Builds the reader card for Banco Rural's CNAB 400 return, whose errors come as a row of flags
 * instead of codes. montaCartao describes the detail record and places descreveErros among its
 * steps, after title and account have been looked up. descreveErros goes through the table of flag
 * texts, collects the text of each flag that is set and stores the result as the rejection reason.
 */
#include "layouts/readers/rural/U_ImportaRetornoCobrancaRural.h"
#include "layouts/readers/CartaoBanco.h"
#include <iterator>

namespace U_ImportaRetornoCobrancaRural {

using namespace kel::retorno::leitor;

namespace {

// The error flags of 334-394: flag p (counted in the trimmed field) set to "1"
// stands for the error of the text; the flags without a text are left out.
struct Erro {
    // Counted from 1: flag p stands at column 333 + p when the field has no leading blanks, so
    // flag 61 is column 394.
    int flag;
    // UTF-8 bytes, which descreveErros decodes before use.
    const char* texto;
};
// The texts are added in the order of this table, so moving a row changes the order of the
// reasons. A "1" at a number missing here, such as 24, 26 or 41, adds nothing.
const Erro kErros[] = {
    {1, "CÓDIGO MOEDA INVÁLIDO"},   // 334
    {2, "CÓDIGO MOEDA INVÁLIDO PARA SEGURO - REAIS"},   // 335
    {3, "CÓDIGO MOEDA / MORA INCONSISTENTES"},   // 336
    {4, "VALOR EM REAIS - MORA EM MOEDA"},   // 337
    {5, "PROIBIDO PROTESTAR - TÍTULO NÃO VENCIDO"},   // 338
    {6, "ESPÉCIE DOCUMENTO INVÁLIDA"},   // 339
    {7, "ESPÉCIE DOCUMENTO INEXISTENTE"},   // 340
    {8, "TIPO DE OPERAÇÃO INV. P/ SEGUROS C/ IOS"},   // 341
    {9, "TIPO DE OPERAÇÃO INEXISTENTE"},   // 342
    {10, "CONTRATO PROIBIDO PARA ESTA CARTEIRA"},   // 343
    {11, "FALTA NÚMERO DO CONTRATO"},   // 344
    {12, "PROIBIDO INFORMAR TIPO DE CONTA"},   // 345
    {13, "TIPO DE CONTA DO CONTRATO INEXISTENTE"},   // 346
    {14, "DÍGITO DO CONTRATO NÃO CONFERE"},   // 347
    {15, "CONTRATO INEXISTENTE"},   // 348
    {16, "DATA DA EMISSÃO INVÁLIDA"},   // 349
    {17, "VALOR DO TÍTULO INVÁLIDO"},   // 350
    {18, "DATA VENCIMENTO INVÁLIDA"},   // 351
    {19, "DATA DE VENCIMENTO ANTERIOR À EMISSÃO"},   // 352
    {20, "FALTA VENCIMENTO DESCONTO"},   // 353
    {21, "DATA VENCIMENTO DESCONTO INVÁLIDA"},   // 354
    {22, "DATA DESCONTO POSTERIOR AO VENCIMENTO"},   // 355
    {23, "FALTA VALOR DESCONTO"},   // 356
    {25, "BANCO/AGÊNCIA COBRADOR INEXISTENTE"},   // 358
    {27, "VALOR/TAXA DE MORA MUITO ALTO"},   // 360
    {28, "FALTA CEP, BANCO E AGÊNCIA COBRADOR"},   // 361
    {29, "FALTA NOME DO SACADO"},   // 362
    {30, "FALTA ENDEREÇO"},   // 363
    {31, "FALTA CIDADE"},   // 364
    {32, "FALTA ESTADO"},   // 365
    {33, "ESTADO INVÁLIDO"},   // 366
    {34, "FALTA CPF/CGC DO SACADO"},   // 367
    {35, "FALTA NUMERAÇÃO - BLOQUETE CLIENTE"},   // 368
    {36, "TÍTULO PRÉ-NUMERADO JÁ EXISTENTE"},   // 369
    {37, "DÍGITO NOSSO NÚMERO NÃO CONFERE"},   // 370
    {38, "SERVIÇO INVÁLIDO"},   // 371
    {39, "REGISTRO 2 - MENSAGEM INVÁLIDO OU INEXIST."},   // 372
    {40, "DÍGITO DO CLIENTE /CONTRATO COM ERRO"},   // 373
    {42, "TÍTULO INEXISTENTE"},   // 375
    {43, "TÍTULO LIQUIDADO"},   // 376
    {44, "TÍTULO NÃO PODE SER BAIXADO"},   // 377
    {45, "VALOR NOMINAL INCORRETO"},   // 378
    {47, "FALTA TIPO DE CONTA DO CONTRATO"},   // 380
    {48, "CPF/CNPJ DO SACADOR COM ERRO"},   // 381
    {49, "CPF/CNPJ DO SACADOR IGUAL CPF/CNPJ DO CEDENTE"},   // 382
    {50, "CPF/CNPJ DO SACADOR IGUAL CPF/CNPJ DO SACADO"},   // 383
    {52, "VALOR ABATIMENTO INVÁLIDO"},   // 385
    {55, "FALTA TIPO DE PESSOA PARA ALTERAR CGC/CPF"},   // 388
    {56, "CPF/CNPJ DO SACADO COM ERRO"},   // 389
    {59, "ACEITE INVÁLIDO PARA ESPÉCIE DOCUMENTO"},   // 392
    {60, "ALTERAÇÃO PRAZO PROTESTO INVÁLIDO"},   // 393
    {61, "DEPOSITÁRIA NÃO CADASTRADA"},   // 394
};

void descreveErros(Linha& l)
{
    // The texts are decoded on the first call and kept, so later lines do not repeat the
    // conversion.
    static const std::vector<std::pair<int, QString>> erros = [] {
        std::vector<std::pair<int, QString>> v;
        for (const Erro& e : kErros)
            v.emplace_back(e.flag, QString::fromUtf8(e.texto));
        return v;
    }();
    // The loop below adds to this text, so it has to start empty; a line with no known flag set
    // then stores an empty reason.
    l.rejeicao.clear();
    const QByteArrayView flags = l.aparado(334, 61);
    // Trimming can leave fewer than 61 characters, so the size is tested before the flag is read.
    // With 20 characters left, flag 20 reads index 19 and flag 21 is skipped.
    for (const auto& [flag, texto] : erros)
        if (flag <= flags.size() && flags[flag - 1] == '1')
            AdicionaMotivo(l.rejeicao, texto);
    l.grava(MOTIVO_REJEICAO, l.rejeicao);
}

} // namespace

namespace {

Cartao montaCartao()
{
    Cartao c = cartaoDoBanco(QStringLiteral("ex_importa_retorno_cobranca_rural"),
                             QStringLiteral("Rural"), QStringLiteral("Rural"), 453);
    TipoRegistro detalhe;
    detalhe.filtro = tipos({QStringLiteral("1")});
    // SEU_NUMERO covers columns 38-62 and the title key columns 48-62, so the key is the last 15
    // characters of the same field. A change to one position has to be weighed against the other.
    detalhe.campos = juntaPassos({{
        texto(SEU_NUMERO, 38, 25),
        chaveTitulo(48, 15),
        texto(NOSSO_NUMERO, 63, 7),
    }, localizaTituloEConta(14), {
        valor(VALOR_DESPESA, 176, 13),
        valor(VALOR_PAGO, 254, 13),
        data6(DATA_CREDITO, 296),
        passo(descreveErros),
        numero(LINHA, 395, 6),
    }});
    c.registros = {detalhe};
    return c;
}

} // namespace

} // namespace U_ImportaRetornoCobrancaRural

KELMORAN_UNIDADE_RETORNO(U_ImportaRetornoCobrancaRural, montaCartao())
