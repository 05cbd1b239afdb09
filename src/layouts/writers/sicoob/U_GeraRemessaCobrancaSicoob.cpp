/*
 * Writes Sicoob's remittance in one of two layouts, chosen by the item selected in the window. The
 * CNAB 240 side takes the shared format for bank 756 and replaces the positions where Sicoob
 * differs, while the CNAB 400 side is a complete set of records of its own. Both take the sender's
 * identity through the same helper, which switches between the company and its drawer-guarantor
 * row by row. The entry point builds both formats and one generator on the first call, and the
 * generator's callbacks pick the layout at the header, detail and trailer steps.
 */
#include "layouts/writers/sicoob/U_GeraRemessaCobrancaSicoob.h"
#include "layouts/writers/cnab240/FormatoCnab240.h"
#include "layouts/writers/engine/Notacao.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"

namespace U_GeraRemessaCobrancaSicoob {

using namespace kel::remessa;
using namespace kel::remessa::notacao;

namespace {

// An account may remit in the name of its drawer-guarantor: TIPO_CNPJ_REMESSA
// exactly "S" (no trimming, no case folding).
const Condicao emNomeDoSacador = igual(QStringLiteral("TIPO_CNPJ_REMESSA"), QStringLiteral("S"));

// Applies one format to both columns while the field table is being built and leaves the choice
// between them to the moment of writing. Passing the format as a function keeps the width and fill
// the same whichever sender is chosen.
Valor remetente(const QString& doSacador, const QString& daEmpresa, const std::function<Valor(const QString&)>& forma)
{
    return se(emNomeDoSacador, forma(doSacador), forma(daEmpresa));
}

Valor tipoInscricao240()
{
    // Takes the second character of a two-digit type, so "02" gives "2"; the column has to hold
    // the two-digit form for this to work.
    return remetente(QStringLiteral("TIPO_INSCRICAO_SACADOR3"), QStringLiteral("TIPO_INSCRICAO_EMPRESA"),
                     [](const QString& c) { return z(trecho(col(c), 2, 1), 1); });
}

// The width is a parameter because the CNAB 240 file header and the CNAB 400 detail have 14
// positions for the number and the batch header has 15.
Valor inscricao(int n)
{
    return remetente(QStringLiteral("INSCRICAO_EMPRESA_SACADOR"), QStringLiteral("INSCRICAO_EMPRESA"),
                     [n](const QString& c) { return zc(c, n); });
}

// Both possible names go through the same 30-character format, which fits the name field in the
// two CNAB 240 headers and in the CNAB 400 header.
Valor nomeRemetente()
{
    return remetente(QStringLiteral("SACADOR_AVALISTA"), QStringLiteral("NOME_EMPRESA"),
                     [](const QString& c) { return texto(c, 30); });
}

// The CNAB 240 records with Sicoob's values fixed.
cnab240::Formato formato240()
{
    // Starts from the shared layout and overrides by position, so whatever is not replaced below,
    // including both trailers, stays as the shared format defines it.
    cnab240::Formato f = cnab240::Formato::de(lit("756"), 756);
    // Replacements have to keep the record at 240 positions: the last one starts at 172 and its 69
    // blanks end exactly at 240.
    f.headerArquivo = substitui(f.headerArquivo, {
        {18, 1, tipoInscricao240()},
        {19, 14, inscricao(14)},
        {33, 20, brancos(20)},
        {53, 20, cnab240::agenciaConta(QStringLiteral("0"))},
        {73, 30, nomeRemetente()},
        {103, 30, b(lit("SICOOB"), 30)},
        {164, 3, lit("081")},
        {167, 5, lit("00000")},
        {172, 69, brancos(69)},
    });
    // The 15-digit inscription moves the next field to 34 (19 + 15), one position later than in
    // the file header. The branch and account field is built with a blank here and in segment P,
    // but with "0" in the file header.
    f.headerLote = substitui(f.headerLote, {
        {12, 2, brancos(2)},
        {14, 3, lit("040")},
        {18, 1, tipoInscricao240()},
        {19, 15, inscricao(15)},
        {34, 20, brancos(20)},
        {54, 20, cnab240::agenciaConta(QStringLiteral(" "))},
        {74, 30, nomeRemetente()},
    });
    // The three characters at 221 join a protest code and the number of days: 5 days give "205"
    // and 0 days give "300".
    f.segmentoP = substitui(f.segmentoP, {
        {18, 20, cnab240::agenciaConta(QStringLiteral(" "))},
        // the whole trimmed carteira
        {58, 1, z(apara(col(QStringLiteral("CARTEIRA_IMPRESSAO"))), 1)},
        {118, 1, se(positivo(QStringLiteral("PORCENTAGEM_MORA_DIARIA")), lit("2"), lit("0"))},
        {119, 8, se(positivo(QStringLiteral("PORCENTAGEM_MORA_MES")), zc(QStringLiteral("DATA_MULTA_240"), 8), zeros(8))},
        {221, 3, junta({se(positivo(QStringLiteral("DIAS_PROTESTO")), lit("2"), lit("3")), zc(QStringLiteral("DIAS_PROTESTO"), 2)})},
    });
    // An empty correspondent-bank number is tested first because the zero fill would otherwise
    // turn it into twenty zeros instead of blanks.
    f.segmentoQ = substitui(f.segmentoQ, {
        {34, 40, texto(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 40)},
        {213, 20, se(igual(QStringLiteral("NOSSO_NUMERO_BCOCORRESPONDENTE"), QString()), brancos(20),
                     zpu(QStringLiteral("NOSSO_NUMERO_BCOCORRESPONDENTE"), 20))},
    });
    // The fine's code and its date depend on the same percentage, so a row has either "2" with a
    // date or "0" with eight zeros.
    f.segmentoR = substitui(f.segmentoR, {
        {66, 1, se(positivo(QStringLiteral("PORCENTAGEM_MULTA")), lit("2"), lit("0"))},
        {67, 8, se(positivo(QStringLiteral("PORCENTAGEM_MULTA")), zc(QStringLiteral("DATA_MULTA_240"), 8), zeros(8))},
    });
    // The result is returned by value; the caller has to keep it in lasting storage before taking
    // the addresses of its records.
    return f;
}

// Sicoob's own CNAB 400.
struct Formato400 {
    // The three records are default member initialisers, so creating a Formato400 builds them all.
    // The header's line number is the literal "000001", while the detail and trailer take theirs
    // from dataset columns.
    Registro header{QStringLiteral("header"), Papel::Header, 400, {
        {1, 1, lit("0")},
        {2, 1, lit("1")},
        {3, 7, lit("REMESSA")},
        {10, 2, lit("01")},
        // written with the cedilla as one byte of the code page (0xC7)
        {12, 8, lit(QStringLiteral("COBRANÇA"))},
        {20, 7, brancos(7)},
        {27, 4, zp(QStringLiteral("PREFIXO_AGENCIA"), 4)},
        {31, 1, bpu(QStringLiteral("DIGITO_AGENCIA"), 1)},
        {32, 8, zp(QStringLiteral("CODIGO_CEDENTE"), 8)},
        {40, 1, bp(QStringLiteral("DIGITO_CEDENTE"), 1)},
        {41, 6, brancos(6)},
        {47, 30, nomeRemetente()},
        {77, 13, lit("756BANCOOBCED")},
        {90, 5, brancos(5)},
        {95, 6, zc(QStringLiteral("DATA_REMESSA"), 6)},
        {101, 7, zc(QStringLiteral("NUMERO_REMESSA"), 7)},
        {108, 287, brancos(287)},
        {395, 6, lit("000001")},
    }};

    // The rates at 161 and 167 are scaled to whole numbers: a daily rate of 0.033 times 30 × 10000
    // gives "009900", a monthly 0.99%, and a fine of 2 gives "020000". The same flag decides the
    // "A" at 82 and the guarantor's name at 352, so the mark and the name appear together.
    Registro detalhe{QStringLiteral("detalhe"), Papel::Detalhe, 400, {
        {1, 1, lit("1")},
        {2, 2, remetente(QStringLiteral("TIPO_INSCRICAO_SACADOR3"), QStringLiteral("TIPO_INSCRICAO_EMPRESA"),
                         [](const QString& c) { return zp(c, 2); })},
        {4, 14, inscricao(14)},
        {18, 4, zp(QStringLiteral("PREFIXO_AGENCIA"), 4)},
        {22, 1, bpu(QStringLiteral("DIGITO_AGENCIA"), 1)},
        {23, 8, zp(QStringLiteral("CONTA_CORRENTE"), 8)},
        {31, 1, bp(QStringLiteral("DIGITO_CONTA_CORRENTE"), 1)},
        {32, 6, zeros(6)},
        {38, 25, bpu(QStringLiteral("SEU_NUMERO"), 25)},
        {63, 12, zpu(QStringLiteral("NOSSO_NUMERO"), 12)},
        {75, 2, lit("01")},
        {77, 2, lit("00")},
        {79, 3, brancos(3)},
        {82, 1, se(sacadorNoBoleto(), lit("A"), brancos(1))},
        {83, 3, brancos(3)},
        {86, 3, zp(QStringLiteral("VARIACAO_CARTEIRA"), 3)},
        {89, 1, lit("0")},
        {90, 5, zeros(5)},
        {95, 1, lit("0")},
        {96, 6, zeros(6)},
        {102, 4, brancos(4)},
        {106, 1, lit("2")},
        {107, 2, z(apara(col(QStringLiteral("CARTEIRA_IMPRESSAO"))), 2)},
        {109, 2, zc(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), 2)},
        {111, 10, bpu(QStringLiteral("NUMERO_TITULO"), 10)},
        {121, 6, zc(QStringLiteral("DATA_VENCIMENTO"), 6)},
        {127, 13, quantia(col(QStringLiteral("VALOR")), 13)},
        {140, 3, lit("756")},
        {143, 4, zp(QStringLiteral("PREFIXO_AGENCIA"), 4)},
        {147, 1, bpu(QStringLiteral("DIGITO_AGENCIA"), 1)},
        {148, 2, lit("01")},
        {150, 1, se(comecaComS(QStringLiteral("ACEITE_COBRANCA")), lit("1"), lit("0"))},
        {151, 6, zc(QStringLiteral("DATA_EMISSAO"), 6)},
        {157, 2, zc(QStringLiteral("INSTRUCAO_1"), 2)},
        {159, 2, zc(QStringLiteral("INSTRUCAO_2"), 2)},
        // monthly interest and fine rates with four decimals
        {161, 6, quantia(formata(QStringLiteral("000000"), QStringLiteral("PORCENTAGEM_MORA_DIARIA"), 30 * 10000), 6)},
        {167, 6, quantia(formata(QStringLiteral("000000"), QStringLiteral("PORCENTAGEM_MULTA"), 10000), 6)},
        {173, 1, brancos(1)},
        {174, 6, zc(QStringLiteral("DATA_DESCONTO"), 6)},
        {180, 13, quantia(col(QStringLiteral("VALOR_DESCONTO")), 13)},
        {193, 1, zc(QStringLiteral("MOEDA"), 1)},
        {194, 12, zeros(12)},
        {206, 13, quantia(col(QStringLiteral("VALOR_ABATIMENTO")), 13)},
        {219, 2, zc(QStringLiteral("TIPO_INSCRICAO_CLIENTE"), 2)},
        {221, 14, zc(QStringLiteral("CPF_CNPJ_CLIENTE"), 14)},
        {235, 40, texto(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 40)},
        {275, 37, texto(QStringLiteral("ENDERECO_CLIENTE"), 37)},
        {312, 15, texto(QStringLiteral("BAIRRO_CLIENTE"), 15)},
        {327, 8, zc(QStringLiteral("CEP_CLIENTE"), 8)},
        {335, 15, texto(QStringLiteral("CIDADE_CLIENTE"), 15)},
        {350, 2, texto(QStringLiteral("UF_CLIENTE"), 2)},
        {352, 40, se(sacadorNoBoleto(), limpa(fcA(upper(col(QStringLiteral("SACADOR_AVALISTA"))), 40)), brancos(40))},
        {392, 2, zc(QStringLiteral("DIAS_PROTESTO"), 2)},
        {394, 1, brancos(1)},
        {395, 6, zc(QStringLiteral("SEQUENCIAL_LINHA"), 6)},
    }};

    // The message area is two texts filled to 40 plus 120 blanks, which keeps it at 200 positions,
    // the same as the all-blank case.
    Registro trailer{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 193, brancos(193)},
        // the fixed boleto messages when the portfolio's two instructions are both "01"
        {195, 200, se(Condicao([](Contexto& c) {
                                  // The comparison is with the exact text, so "1" or " 01" does
                                  // not match and the area stays blank.
                                  return c.linha.texto(QStringLiteral("INSTRUCAO_1")) == u"01"
                                      && c.linha.texto(QStringLiteral("INSTRUCAO_2")) == u"01";
                              },
                              {QStringLiteral("INSTRUCAO_1"), QStringLiteral("INSTRUCAO_2")},
                              QStringLiteral("INSTRUCAO_1 = INSTRUCAO_2 = \"01\"")),
                      junta({b(lit(QStringLiteral("Após vencimento cobrar multa de 2% e")), 40),
                             b(lit(QStringLiteral("Juros de mora de 0,3% ao dia")), 40), brancos(120)}),
                      brancos(200))},
        {395, 6, zc(QStringLiteral("TOTAL_LINHAS"), 6)},
    }};

    // Static, so the initialisers above can call it without relying on an object that is still
    // being built; its place below them is fine because member initialisers see the whole class.
    static Condicao sacadorNoBoleto() { return flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA")); }
};

} // namespace

// The window is dereferenced at the end, so the pointer must not be null. The formats are static
// because the generator, itself static, keeps the addresses of their records between calls.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const cnab240::Formato f240 = formato240();
    static const Formato400 f400;
    // Built once by a lambda called on the spot. The callbacks inside use f240 and f400 without
    // capturing them, which C++ allows because both are static, and both are declared first so
    // that they exist by then.
    static const Gerador gerador = [] {
        Gerador g;
        g.recusaCnab240 = cnab240::kRecusaBancoInformado;   // never shown: item 0 is written
        g.recusaOutros = cnab240::kRecusaBancoInformado;
        // The callbacks treat whatever is not CNAB 240 as CNAB 400, so accepting a third item here
        // also means adding a branch to each of them.
        g.itensAceitos = {cnab240Febraban, cnab400};
        g.numeracao = Numeracao::Dataset;
        g.cabecalho = [](Contexto& c, Escritor& e) {
            if (c.item == cnab240Febraban)
                cnab240::cabecalho(f240, e);
            else
                e.escreve(f400.header);
        };
        // One row becomes a set of segments in CNAB 240 but a single line in CNAB 400.
        g.detalhes = [](Contexto& c, Escritor& e) {
            if (c.item == cnab240Febraban)
                cnab240::segmentos(f240, e);
            else
                e.escreve(f400.detalhe);
        };
        g.rodape = [](Contexto& c, Escritor& e) {
            if (c.item == cnab240Febraban)
                cnab240::rodape(f240, e);
            else
                e.escreve(f400.trailer);
        };
        // No record is tied to a fixed header, detail or trailer slot, because the right one
        // depends on the item; the records of both layouts are listed here instead. A record newly
        // written by a callback belongs in this list too.
        g.extras = {&f240.headerArquivo, &f240.headerLote, &f240.segmentoP, &f240.segmentoQ, &f240.segmentoR,
                    &f240.trailerLote, &f240.trailerArquivo, &f400.header, &f400.detalhe, &f400.trailer};
        return g;
    }();
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaSicoob
