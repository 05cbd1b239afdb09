/*
 * Declares CNAB 400 writers for a group of banks, nearly all as variations on Fibra's detail. Each
 * record function takes a base table and replaces the stretches in which the bank differs; the
 * replacements must fill exactly the fields they overlap. Votorantim's detail is the exception and
 * is written out in full. detalheFibra and headerFibra are visible outside because the Fibra and
 * Pine writers with invoice records build on them too. The public functions pair a header, a
 * detail and a trailer in a Gerador, built on the first call and reused afterwards.
 */
#include "layouts/writers/generic400/Generico400.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"
#include <cmath>

namespace kel::remessa::generico400 {

using namespace kel::remessa::esqueleto;

namespace {

// Shared by CitiBank, where it chooses the code at 148, and Unibanco, where it decides whether the
// note at 74-103 is printed.
const Condicao imprimeBoleto = flag(QStringLiteral("IMPRIME_BOLETO"));

// ---- computed fields --------------------------------------------------------

// Nordeste 32-33: the integer part of the fine percentage (toward zero) with
// zeros to 2 (2.5 -> "02"); a fine of 100 % or more does not fit and stops the
// run rather than being cut to another percentage.
Valor multaInteira()
{
    // Captured by value below, since the function object runs long after this call has returned.
    const QString coluna = QStringLiteral("PORCENTAGEM_MULTA");
    return quantia(calcula({coluna},
                           [coluna](Contexto& c) { return QString::number(qint64(std::trunc(c.linha.numero(coluna)))); },
                           QStringLiteral("parte inteira(PORCENTAGEM_MULTA)")),
                   2);
}

// HSBC 219-220: the client's inscription type when it is 1 or 2, else "99".
Valor tipoInscricaoHsbc()
{
    const QString col = QStringLiteral("TIPO_INSCRICAO_CLIENTE");
    return calcula({col},
                   [col](Contexto& c) {
                       // The number decides and the text is written: 1 gives "01", 2 gives "02",
                       // while 0, 3 or another value gives "99".
                       const qint64 t = c.linha.inteiro(col);
                       return t == 1 || t == 2 ? TF_ArquivoRemessaDetalhe::RetZero(c.linha.texto(col), 2) : QStringLiteral("99");
                   },
                   QStringLiteral("TIPO_INSCRICAO_CLIENTE 1 ou 2: Z2; senão \"99\""));
}

// Citibank's company code: FN(FN(IDENTIFICACAO, 17) + FN(CARTEIRA_IMPRESSAO, 3), 20).
Valor codigoCitiBank()
{
    // The two parts make 17 + 3 = 20 characters, the full width of the field. Header 27-46 and
    // detail 18-37 both use this value, so they agree as long as the columns do.
    return fcN(junta({fcN(col("IDENTIFICACAO_EMPRESA_COBRANCA"), 17), fcN(col("CARTEIRA_IMPRESSAO"), 3)}), 20);
}

// Integer tests of the protest days.
Condicao diasProtestoNaoZero()
{
    const QString col = QStringLiteral("DIAS_PROTESTO");
    return Condicao([col](Contexto& c) { return c.linha.inteiro(col) != 0; }, {col}, QStringLiteral("DIAS_PROTESTO <> 0"));
}
// Differs from diasProtestoNaoZero only for a negative count, which is not zero but does not pass
// here.
Condicao diasProtestoPositivo()
{
    const QString col = QStringLiteral("DIAS_PROTESTO");
    return Condicao([col](Contexto& c) { return c.linha.inteiro(col) > 0; }, {col}, QStringLiteral("DIAS_PROTESTO > 0"));
}

} // namespace

// ---- records ----------------------------------------------------------------

Registro detalheFibra()
{
    // Base of the other details except Votorantim's, and of the V4 detail in FibraNota. A field
    // changed here changes in each writer that does not replace it, so a rule of one bank belongs
    // in that bank's own function. The table gives 1-160 by hand; the shared blocks for charges,
    // client and closing follow in position order and fill 161-400.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, zc("TIPO_INSCRICAO_EMPRESA", 2)},
        {4, 14, bc("INSCRICAO_EMPRESA", 14)},
        {18, 12, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        {30, 8, brancos(8)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 12, zpu("NOSSO_NUMERO", 12)},
        {75, 9, zeros(9)},
        {84, 24, brancos(24)},
        {108, 1, bc("CARTEIRA_IMPRESSAO", 1)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bpu("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, lit("224")},
        {143, 5, lit("00000")},
        {148, 2, bc("ESPECIE_BOLETO", 2)},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zp("INSTRUCAO_1", 2)},
        {159, 2, zp("INSTRUCAO_2", 2)},
    }, blocoEncargos(), blocoCliente(30), blocoFechamento(sacador(30), lit("0"))})};
}

Registro headerFibra()
{
    // The twenty blanks passed for 27-46 only hold the place: the two replacements, 12 + 8
    // positions, take it over.
    return substitui(headerPadrao(brancos(20), bancoLiteral(QStringLiteral("224BANCO FIBRA S/A"))), {
        {27, 12, zc("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        {39, 8, brancos(8)},
    });
}

namespace {

// Same width redistributed: the base's 12 + 9 positions from 63 become 8 + 13, so the nosso número
// ends at 83 instead of 74.
Registro detalheFibraV3()
{
    return substitui(detalheFibra(), {
        {63, 8, zeros(8)},
        {71, 13, zpu("NOSSO_NUMERO", 13)},
        {140, 3, zpu("CODIGO_BANCO", 3)},
    });
}

// The company code is cut to its first 14 characters and filled with blanks to the 20 of the
// field. The detail carries the same column in 14 positions at 18-31.
Registro headerNordeste()
{
    return headerPadrao(b(primeiros(col("IDENTIFICACAO_EMPRESA_COBRANCA"), 14), 20),
                        bancoLiteral(QStringLiteral("004B.DO NORDESTE")));
}

// The base's 18-37 is divided again as 14 + 2 + 4 to make room for the fine percentage at 32-33.
// The nosso número takes only 63-70, and the rest up to 107 is zeros and blanks. The client block
// is replaced by its 40-wide form, and 392-393 stays as the base has it.
Registro detalheNordeste()
{
    return substitui(detalheFibra(), juntaCampos({{
        {2, 16, brancos(16)},
        {18, 14, bp("IDENTIFICACAO_EMPRESA_COBRANCA", 14)},
        {32, 2, multaInteira()},
        {34, 4, brancos(4)},
        {63, 8, zp("NOSSO_NUMERO", 8)},
        {71, 10, zeros(10)},
        {81, 6, zeros(6)},
        {87, 13, zeros(13)},
        {100, 8, brancos(8)},
        {108, 1, zp("CARTEIRA_REMESSA", 1)},
        {111, 10, bp("NUMERO_TITULO", 10)},
        {140, 3, lit("000")},
        {143, 4, lit("0000")},
        {147, 1, brancos(1)},
        {148, 2, zp("ESPECIE_BOLETO", 2)},
        {150, 1, aceite(QStringLiteral("B"))},
    }, blocoCliente(40), {
        {352, 40, sacador(40)},
        {394, 1, zc("MOEDA", 1)},
    }}));
}

// Agency, "55", agency, account and digit of HSBC (header 27-46, detail 18-37).
std::vector<Campo> contaHsbc(int inicio)
{
    // The widths add up to 20, the size of the stretch in both records, so only the start differs.
    // Agency 1234, account 56789 and digit 01 give 0 1234 55 1234 56789 01 and two blanks, without
    // the spaces shown between the parts.
    return {
        {inicio, 1, lit("0")},
        {inicio + 1, 4, zp("PREFIXO_AGENCIA", 4)},
        {inicio + 5, 2, lit("55")},
        {inicio + 7, 4, zp("PREFIXO_AGENCIA", 4)},
        {inicio + 11, 5, zp("CONTA_CORRENTE", 5)},
        {inicio + 16, 2, zp("DIGITO_CONTA_CORRENTE", 2)},
        {inicio + 18, 2, brancos(2)},
    };
}

// The blanks given for company code and bank are both replaced: the account fills 27-46, and 77-94
// is split into the bank number and a name of 15 positions.
Registro headerHsbc()
{
    return substitui(headerPadrao(brancos(20), brancos(18)), juntaCampos({contaHsbc(27), {
        {77, 3, lit("399")},
        {80, 15, b(lit("HSBC"), 15)},
        {101, 5, lit("01600")},
        {106, 3, lit("BPI")},
        {109, 2, brancos(2)},
        {111, 7, lit("LANCV08")},
        {118, 277, brancos(277)},
    }}));
}

// The stretch 63-107 holds the nosso número in 11 positions and then only zeros. Address and
// sacador are one or two characters shorter than their 40 positions, with blanks making up the
// difference (38 + 2 and 39 + 1). Zero protest days go out as blanks, not as "00".
Registro detalheHsbc()
{
    return substitui(detalheFibra(), juntaCampos({contaHsbc(18), {
        {63, 11, zpu("NOSSO_NUMERO", 11)},
        {74, 6, zeros(6)},
        {80, 11, zeros(11)},
        {91, 6, zeros(6)},
        {97, 11, zeros(11)},
        {108, 1, zp("CARTEIRA_IMPRESSAO", 1)},
        {140, 3, lit("399")},
        {148, 2, zc("ESPECIE_BOLETO", 2)},
        {157, 2, zc("INSTRUCAO_1", 2)},
        {159, 2, zc("INSTRUCAO_2", 2)},
        {219, 2, tipoInscricaoHsbc()},
        {235, 40, texto("RAZAO_SOCIAL_CLIENTE", 40)},
        {275, 38, texto("ENDERECO_CLIENTE", 38)},
        {313, 2, brancos(2)},
        {352, 39, sacador(39)},
        {391, 1, brancos(1)},
        {392, 2, se(diasProtestoNaoZero(), zc("DIAS_PROTESTO", 2), brancos(2))},
        {394, 1, zc("MOEDA", 1)},
    }}));
}

Registro headerCitiBank()
{
    return substitui(headerPadrao(codigoCitiBank(), lit("745CITIBANK       ")), {
        {101, 5, lit("01600")},
        {106, 3, lit("BPI")},
        {109, 286, brancos(286)},
    });
}

// The code at 63-64 is "02" for species DM and "00" for others, so the nosso número starts at 65.
// Position 148 does not carry the species itself: it is "07" when the boleto is printed and "01"
// otherwise. Protest days take the place of the second instruction at 159.
Registro detalheCitiBank()
{
    return substitui(detalheFibra(), juntaCampos({{
        {18, 20, codigoCitiBank()},
        {63, 2, se(igual(QStringLiteral("ESPECIE_BOLETO"), QStringLiteral("DM")), lit("02"), lit("00"))},
        {65, 12, zpu("NOSSO_NUMERO", 12)},
        {77, 6, brancos(6)},
        {83, 6, zeros(6)},
        {89, 13, zeros(13)},
        {102, 6, brancos(6)},
        {108, 1, zc("TIPO_COBRANCA", 1)},
        {140, 3, lit("745")},
        {148, 2, se(imprimeBoleto, lit("07"), lit("01"))},
        {150, 1, bpu("ACEITE_COBRANCA", 1)},
        {157, 2, fcN(col("INSTRUCAO_1"), 2)},
        {159, 2, zc("DIAS_PROTESTO", 2)},
    }, blocoCliente(40), {
        {352, 42, brancos(42)},
        {394, 1, zc("MOEDA", 1)},
    }}));
}

// headerEmpresa12 supplies the record up to 108; the fields passed must run from 109 to 400
// without a gap (2 + 12 + 272 + 6 = 292 positions).
Registro headerProsper()
{
    return headerEmpresa12({
        {109, 2, zc("USO_BANCO_COBRANCA", 2)},
        {111, 12, zeros(12)},
        {123, 272, brancos(272)},
        {395, 6, lit("000001")},
    });
}

// The portfolio is two characters wide here, so its field starts at 107 and takes over the last
// position of the base's blanks as well as 108. The filler before it is 21 long for that reason.
// The due date appears twice, at 121-126 and again at 386-391.
Registro detalheProsper()
{
    return substitui(detalheFibra(), {
        {2, 2, brancos(2)},
        {4, 14, zc("INSCRICAO_EMPRESA", 14)},
        {18, 12, zc("CODIGO_EMPRESA_BANCO", 12)},
        {63, 12, bpu("NOSSO_NUMERO", 12)},
        {75, 8, brancos(8)},
        {83, 3, zeros(3)},
        {86, 21, brancos(21)},
        {107, 2, zc("CARTEIRA_IMPRESSAO", 2)},
        {140, 8, brancos(8)},
        {148, 2, lit("01")},
        {150, 1, bpu("ACEITE_COBRANCA", 1)},
        {157, 2, lit("00")},
        {159, 2, lit("00")},
        {193, 13, brancos(13)},
        {352, 34, brancos(34)},
        {386, 6, zc("DATA_VENCIMENTO", 6)},
        {394, 1, brancos(1)},
    });
}

// The bank literal is 23 characters: date and filler move 5 positions right.
Registro headerVotorantim()
{
    return substitui(headerPadrao(brancos(20), brancos(18)), {
        {77, 23, lit("655BANCO VOTORANTIM S/A")},
        {100, 6, zc("DATA_REMESSA", 6)},
        {106, 284, brancos(284)},
        {390, 5, lit("CL001")},
    });
}

// Not a variation of detalheFibra because the fields sit at other positions: from the instruction
// code at 76 they come 33 positions earlier than there (109 - 33), and from the daily interest at
// 138, after ten blanks, 23 earlier (161 - 23). Moving one field means moving all that follow.
// Protest days above zero give "81" at 126, and the count itself goes to 375-376.
Registro detalheVotorantim()
{
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, {
        {1, 1, lit("1")},
        {2, 2, zc("TIPO_INSCRICAO_EMPRESA", 2)},
        {4, 14, bc("INSCRICAO_EMPRESA", 14)},
        {18, 12, brancos(12)},
        {30, 8, bc("CODIGO_EMPRESA_BANCO", 8)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 10, zpu("NOSSO_NUMERO", 10)},
        {73, 3, zc("CARTEIRA_IMPRESSAO", 3)},
        {76, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {78, 10, bp("NUMERO_TITULO", 10)},
        {88, 6, zc("DATA_VENCIMENTO", 6)},
        {94, 13, zc("VALOR", 13)},
        {107, 3, lit("655")},
        {110, 5, lit("00001")},
        {115, 2, lit("01")},
        {117, 1, bpu("ACEITE_COBRANCA", 1)},
        {118, 6, zc("DATA_EMISSAO", 6)},
        {124, 2, lit("05")},
        {126, 2, se(diasProtestoPositivo(), lit("81"), lit("05"))},
        {128, 10, brancos(10)},
        {138, 13, zc("VALOR_MORA_DIARIA", 13)},
        {151, 6, zc("DATA_DESCONTO", 6)},
        {157, 13, zc("VALOR_DESCONTO", 13)},
        {170, 13, lit("0000000000000")},
        {183, 13, zc("VALOR_ABATIMENTO", 13)},
        {196, 2, zc("TIPO_INSCRICAO_CLIENTE", 2)},
        {198, 14, zc("CPF_CNPJ_CLIENTE", 14)},
        {212, 40, texto("RAZAO_SOCIAL_CLIENTE", 40)},
        {252, 40, texto("ENDERECO_CLIENTE", 40)},
        {292, 12, texto("BAIRRO_CLIENTE", 12)},
        {304, 8, zc("CEP_CLIENTE", 8)},
        {312, 15, texto("CIDADE_CLIENTE", 15)},
        {327, 2, texto("UF_CLIENTE", 2)},
        {329, 40, brancos(40)},
        {369, 6, zc("DATA_VENCIMENTO", 6)},
        {375, 2, zc("DIAS_PROTESTO", 2)},
        {377, 1, zc("MOEDA", 1)},
        {378, 17, brancos(17)},
        {395, 6, numero()},
    }};
}

// Agency, account, digit and zeros (4 + 6 + 1 + 9) fill the 20 positions of the company code. The
// long filler from 109 is zeros, where CitiBank's header has blanks.
Registro headerUnibanco()
{
    return substitui(headerPadrao(brancos(20), bancoLiteral(QStringLiteral("409UNIBANCO"))), {
        {27, 4, zp("PREFIXO_AGENCIA", 4)},
        {31, 6, zp("CONTA_CORRENTE", 6)},
        {37, 1, bp("DIGITO_CONTA_CORRENTE", 1)},
        {38, 9, zeros(9)},
        {101, 5, lit("01600")},
        {106, 3, lit("BPI")},
        {109, 286, zeros(286)},
    });
}

// The account is laid out as in the header, starting at 18. The note from OBSERVACAO fills 74-103
// only when the boleto is printed; otherwise the field is blank, keeping the width. The address is
// held to 30 characters and ten blanks complete its 40 positions.
Registro detalheUnibanco()
{
    return substitui(detalheFibra(), {
        {18, 4, zp("PREFIXO_AGENCIA", 4)},
        {22, 6, zp("CONTA_CORRENTE", 6)},
        {28, 1, bp("DIGITO_CONTA_CORRENTE", 1)},
        {29, 9, zeros(9)},
        {63, 11, zpu("NOSSO_NUMERO", 11)},
        {74, 30, se(imprimeBoleto, bp("OBSERVACAO", 30), brancos(30))},
        {104, 4, lit("R$14")},
        {108, 1, zp("CARTEIRA_IMPRESSAO", 1)},
        {140, 3, lit("409")},
        {143, 5, zeros(5)},
        {148, 2, lit("01")},
        {150, 1, se(comecaComS(QStringLiteral("ACEITE_COBRANCA")), lit("A"), lit("N"))},
        {157, 2, lit("05")},
        {159, 2, lit("05")},
        {193, 13, brancos(13)},
        {275, 30, texto("ENDERECO_CLIENTE", 30)},
        {305, 10, brancos(10)},
        {352, 30, brancos(30)},
        {382, 10, zeros(10)},
    });
}

// Filled with zeros instead of using trailerPadrao like the other writers here; only the line
// number varies.
Registro trailerUnibanco()
{
    return Registro{QStringLiteral("trailer"), Papel::Trailer, 400, {
        {1, 1, lit("9")},
        {2, 393, zeros(393)},
        {395, 6, numero()},
    }};
}

// Every field after position 11 goes through FormataCampo; the remittance
// number is a number: wider than its five positions it stops the run.
Registro headerIndusval()
{
    return substitui(headerPadrao(brancos(20), brancos(18)), {
        {12, 15, fcA(lit("COBRANCA"), 15)},
        {27, 20, fcA(col("IDENTIFICACAO_EMPRESA_COBRANCA"), 20)},
        {47, 30, fcA(limpa(upper(col("NOME_EMPRESA"))), 30)},
        {77, 18, fcA(lit("653BANCO INDUSVAL"), 18)},
        {95, 6, fcN(col("DATA_REMESSA"), 6)},
        {101, 289, brancos(289)},
        {390, 5, quantia(col("NUMERO_REMESSA"), 5)},
    });
}

// Interest is sent as a percentage, from PORCENTAGEM_MORA_DIARIA, and no discount is sent: date
// and amount at 174-192 are zeros. Instruction "07" appears at 157 only for a title with a
// positive abatement. Unlike the company name in the header, SACADOR_AVALISTA is cleaned after
// being brought to 40.
Registro detalheIndusval()
{
    return substitui(detalheFibra(), juntaCampos({{
        {4, 14, zc("INSCRICAO_EMPRESA", 14)},
        {18, 20, fcA(col("IDENTIFICACAO_EMPRESA_COBRANCA"), 20)},
        {63, 8, brancos(8)},
        {71, 12, zpu("NOSSO_NUMERO", 12)},
        {83, 10, brancos(10)},
        {93, 1, lit("2")},
        {94, 14, brancos(14)},
        {108, 1, lit("5")},
        {109, 2, lit("01")},
        // the bank's own number at 140 is "037" in this layout
        {140, 3, lit("037")},
        {148, 2, lit("01")},
        {157, 2, se(positivo(QStringLiteral("VALOR_ABATIMENTO")), lit("07"), lit("00"))},
        {159, 2, lit("00")},
        {161, 13, zc("PORCENTAGEM_MORA_DIARIA", 13)},
        {174, 6, zeros(6)},
        {180, 13, zeros(13)},
    }, blocoCliente(40), {
        {352, 40, se(flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA")), limpa(fcA(upper(col("SACADOR_AVALISTA")), 40)),
                     brancos(40))},
        {394, 1, lit("1")},
    }}));
}

// ---- writers ----------------------------------------------------------------

const Registro& trailer()
{
    // One trailer serves every writer here except Unibanco. It is static, so the reference stays
    // valid for the Gerador objects built from it.
    static const Registro r = trailerPadrao();
    return r;
}

} // namespace

// Header and detail are static and come before g, so they exist when it is built and are destroyed
// after it. The writers below repeat this order.
const Gerador& fibra()
{
    static const Registro h = headerFibra(), d = detalheFibra();
    static const Gerador g = gerador(QStringLiteral("o Banco Fibra"), Numeracao::Dataset, h, d, trailer());
    return g;
}

// Shares Fibra's header; only the detail differs.
const Gerador& fibraV3()
{
    static const Registro h = headerFibra(), d = detalheFibraV3();
    static const Gerador g = gerador(QStringLiteral("o Banco Fibra"), Numeracao::Dataset, h, d, trailer());
    return g;
}

const Gerador& bancoNordeste()
{
    static const Registro h = headerNordeste(), d = detalheNordeste();
    static const Gerador g = gerador(QStringLiteral("o Banco do Nordeste"), Numeracao::Dataset, h, d, trailer());
    return g;
}

const Gerador& hsbc()
{
    static const Registro h = headerHsbc(), d = detalheHsbc();
    static const Gerador g = gerador(QStringLiteral("o Banco HSBC"), Numeracao::Dataset, h, d, trailer());
    return g;
}

const Gerador& citiBank()
{
    static const Registro h = headerCitiBank(), d = detalheCitiBank();
    static const Gerador g = gerador(QStringLiteral("o Banco CitiBank"), Numeracao::Dataset, h, d, trailer());
    return g;
}

const Gerador& prosper()
{
    static const Registro h = headerProsper(), d = detalheProsper();
    static const Gerador g = gerador(QStringLiteral("o Banco Prosper"), Numeracao::Dataset, h, d, trailer());
    return g;
}

const Gerador& votorantim()
{
    static const Registro h = headerVotorantim(), d = detalheVotorantim();
    static const Gerador g = gerador(QStringLiteral("o Banco Votorantim"), Numeracao::Dataset, h, d, trailer());
    return g;
}

// Passes its own trailer as a third static, declared before g like the other two.
const Gerador& unibanco()
{
    static const Registro h = headerUnibanco(), d = detalheUnibanco(), t = trailerUnibanco();
    static const Gerador g = gerador(QStringLiteral("o Banco Unibanco"), Numeracao::Dataset, h, d, t);
    return g;
}

const Gerador& indusval()
{
    static const Registro h = headerIndusval(), d = detalheIndusval();
    static const Gerador g = gerador(QStringLiteral("o Banco Indusval"), Numeracao::Dataset, h, d, trailer());
    return g;
}

} // namespace kel::remessa::generico400

// Each line ties one entry namespace to its writer; a new bank needs a line here besides its
// public function.
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaFibra, kel::remessa::generico400::fibra)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaFibraV3, kel::remessa::generico400::fibraV3)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaBancoNordeste, kel::remessa::generico400::bancoNordeste)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaHSBC, kel::remessa::generico400::hsbc)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaCitiBank, kel::remessa::generico400::citiBank)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaProsper, kel::remessa::generico400::prosper)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaVotorantim, kel::remessa::generico400::votorantim)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaUnibanco, kel::remessa::generico400::unibanco)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaIndusval, kel::remessa::generico400::indusval)
