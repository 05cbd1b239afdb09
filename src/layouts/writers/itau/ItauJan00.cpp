/*
 * Derives several Itaú record sets from two CNAB 400 tables, header400() and detalhe400(). The 444
 * tables copy the leading fields of these or lengthen them, and the UBS Pactual ones replace some
 * fields, so a change to a base table spreads to the derived ones. porItem() joins two sets into
 * one generator whose hooks pick the set from the layout item while writing. The sets are held as
 * pointers, which is why the accessors keep their tables in statics.
 */
#include "layouts/writers/itau/ItauJan00.h"
#include "layouts/writers/skeleton/Esqueleto.h"

namespace kel::remessa::itau {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco Itaú");

Registro header400()
{
    // The 20-position company code becomes 12 plus 8 blanks: 27 + 12 = 39 and 39 + 8 = 47. The
    // field ending at 46 is also where the 444 header cuts this table.
    return substitui(headerPadrao(zp("IDENTIFICACAO_EMPRESA_COBRANCA", 20), bancoLiteral(QStringLiteral("341BANCO ITAU SA"))), {
        {27, 12, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        {39, 8, brancos(8)},
        // the company's name with its case and accents
        {47, 30, bp("NOME_EMPRESA", 30)},
    });
}

Registro detalhe400()
{
    // The title block has to fill 108 to 139, between the blanks that end at 107 and the bank
    // number at 140. Keep a field boundary after 394, because detalhe444() cuts the table there.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, lit("04")},
        {4, 14, zc("INSCRICAO_EMPRESA", 14)},
        {18, 12, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 12)},
        {30, 8, brancos(8)},
        {38, 25, bc("SEU_NUMERO", 25)},
        {63, 8, zp("NOSSO_NUMERO", 8)},
        {71, 13, zeros(13)},
        {84, 3, zc("CARTEIRA_IMPRESSAO", 3)},
        {87, 21, brancos(21)},
    }, blocoTituloItau(), {
        {140, 3, lit("341")},
        {143, 5, lit("00000")},
        {148, 2, zp("ESPECIE_BOLETO", 2)},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zp("INSTRUCAO_1", 2)},
        {159, 2, zp("INSTRUCAO_2", 2)},
        {161, 13, formata(QStringLiteral("0000000000000"), QStringLiteral("VALOR_MORA_DIARIA"), 1)},
        {174, 6, zc("DATA_DESCONTO", 6)},
        {180, 13, zc("VALOR_DESCONTO", 13)},
        {193, 13, zeros(13)},
        {206, 13, quantia(col("VALOR_ABATIMENTO"), 13)},
        {219, 2, zc("TIPO_INSCRICAO_CLIENTE", 2)},
        {221, 14, zc("CPF_CNPJ_CLIENTE", 14)},
        {235, 30, texto("RAZAO_SOCIAL_CLIENTE", 30)},
        {265, 10, brancos(10)},
        {275, 40, texto("ENDERECO_CLIENTE", 40)},
        {315, 12, texto("BAIRRO_CLIENTE", 12)},
        {327, 8, zc("CEP_CLIENTE", 8)},
        {335, 15, texto("CIDADE_CLIENTE", 15)},
        {350, 2, texto("UF_CLIENTE", 2)},
        {352, 1, brancos(1)},
        {353, 29, sacador(29)},
        {382, 4, brancos(4)},
        {386, 6, zc("DATA_VENCIMENTO", 6)},
        {392, 2, zc("DIAS_PROTESTO", 2)},
        {394, 1, brancos(1)},
        {395, 6, numero()},
    }})};
}

// The fields of a record up to position `ate` (to lengthen it otherwise).
std::vector<Campo> ate(const Registro& r, int fim)
{
    // A field is kept whole or dropped whole. With a limit of 46 the blanks at 39 to 46 stay and
    // the name at 47 goes, but a limit inside a field would leave a gap before whatever the caller
    // appends.
    std::vector<Campo> c;
    for (const Campo& f : r.campos)
        if (f.fim() <= fim)
            c.push_back(f);
    return c;
}

// 1-117 of the CNAB 444 header: the parent company's name when it has one,
// "MX" and the remittance number.
std::vector<Campo> inicioHeader444()
{
    // The last field covers 111 to 117, so a caller has to go on from 118 and add its own filler
    // and line number.
    return juntaCampos({ate(header400(), 46), {
        {47, 30, se(naoNulo(QStringLiteral("NOME_EMPRESA_MAE")), bp("NOME_EMPRESA_MAE", 30), bp("NOME_EMPRESA", 30))},
        {77, 3, lit("341")},
        {80, 15, lit("BANCO ITAU SA  ")},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 8, brancos(8)},
        {109, 2, lit("MX")},
        {111, 7, quantia(col("NUMERO_REMESSA"), 7)},
    }});
}

Registro header444()
{
    // 118 + 321 = 439, and the six-digit number ends the line at 444.
    return Registro{QStringLiteral("header 444"), Papel::Header, 444,
                    juntaCampos({inicioHeader444(), {{118, 321, brancos(321)}, {439, 6, numero()}}})};
}

Registro detalhe444()
{
    // Cutting at 394 removes the number from 395 to 400. The 44-character key takes 395 to 438 and
    // the number moves to 439.
    return Registro{QStringLiteral("detalhe 444"), Papel::Detalhe, 444,
                    juntaCampos({ate(detalhe400(), 394), {{395, 44, bc("CHAVE_ACESSO_NFE", 44)}, {439, 6, numero()}}})};
}

Registro trailer444()
{
    return Registro{QStringLiteral("trailer 444"), Papel::Trailer, 444, {
        {1, 1, lit("9")},
        {2, 437, brancos(437)},
        {439, 6, numero()},
    }};
}

Registro headerEvolut444()
{
    // The same start as the 444 header but with a shorter filler: 118 + 277 = 395, so the number
    // stays where the 400 layout has it.
    return Registro{QStringLiteral("header"), Papel::Header, 400,
                    juntaCampos({inicioHeader444(), {{118, 277, brancos(277)}, {395, 6, numero()}}})};
}

Registro detalheEvolut444()
{
    // Nothing in the base moves: the number stays at 395 and the key takes 401 to 444, so in this
    // set the detail lines are longer than the header and trailer.
    return estende(detalhe400(), QStringLiteral("detalhe 444"), 444, {{401, 44, bc("CHAVE_ACESSO_NFE", 44)}});
}

// One header, detail and trailer, pointed to and not owned; the records must outlive the generator
// that uses them.
struct Conjunto {
    const Registro* header;
    const Registro* detalhe;
    const Registro* trailer;
};

// A writer of items 1 and 2, each with its record set.
Gerador porItem(Conjunto item1, Conjunto item2)
{
    Gerador g = gerador(FRASE, Numeracao::Dataset, *item1.header, *item1.detalhe, *item1.trailer, {},
                        {::cnab400, ::cnab444});
    // Registers the records of item 2 that item 1 does not already have. The test compares
    // addresses, not contents, so a trailer shared by both sets is not listed twice.
    for (const Registro* r : {item2.header, item2.detalhe, item2.trailer})
        if (r != item1.header && r != item1.detalhe && r != item1.trailer)
            g.extras.push_back(r);
    // The three hooks capture the sets by value because the parameters are gone when the generator
    // runs. An item other than cnab444 falls to the first set.
    g.cabecalho = [item1, item2](Contexto& c, Escritor& e) { e.escreve(*(c.item == ::cnab444 ? item2 : item1).header); };
    g.detalhes = [item1, item2](Contexto& c, Escritor& e) { e.escreve(*(c.item == ::cnab444 ? item2 : item1).detalhe); };
    g.rodape = [item1, item2](Contexto& c, Escritor& e) { e.escreve(*(c.item == ::cnab444 ? item2 : item1).trailer); };
    return g;
}

// These return the same object at every call, which the address comparison in porItem() relies on
// and which lets the writers share the tables.
const Registro& h400() { static const Registro r = header400(); return r; }
const Registro& d400() { static const Registro r = detalhe400(); return r; }
const Registro& t400() { static const Registro r = trailerPadrao(); return r; }

} // namespace

const Gerador& itauJan00()
{
    static const Registro h = header444(), d = detalhe444(), t = trailer444();
    static const Gerador g = porItem({&h400(), &d400(), &t400()}, {&h, &d, &t});
    return g;
}

// Item 1 ends with the trailer's line: a last line of blanks without its end
// would be a record of no layout.
const Gerador& itauJan00Evolut()
{
    static const Registro h = headerEvolut444(), d = detalheEvolut444();
    // The second set reuses t400(), so just the header and the detail are added to the extras.
    static const Gerador g = porItem({&h400(), &d400(), &t400()}, {&h, &d, &t400()});
    return g;
}

const Gerador& ubsPactual()
{
    // 10 + 2 = 12 and 12 + 15 = 27, so the text needs its trailing blank to reach 15 characters
    // and meet the company code.
    static const Registro h = substitui(header400(), {{10, 2, lit("18")}, {12, 15, lit("CAUCAO RECEBIV ")}});
    static const Registro d = substitui(detalhe400(), {
        {63, 8, zeros(8)},
        // the whole title number (a longer one does not fit the record)
        {111, 10, bc("NUMERO_TITULO", 10)},
        {206, 13, zeros(13)},
    });
    static const Gerador g = gerador(FRASE, Numeracao::Dataset, h, d, t400());
    return g;
}

} // namespace kel::remessa::itau

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaItauVersaoJan00, kel::remessa::itau::itauJan00)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaItauVersaoJan00Evolut, kel::remessa::itau::itauJan00Evolut)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaUbsPactual, kel::remessa::itau::ubsPactual)
