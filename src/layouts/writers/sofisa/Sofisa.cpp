/*
 * Builds the five Sofisa generators from one set of record tables, whose rows are {position,
 * width, value}. The detail is written out once in detalhe() and the variants are derived from it
 * by substitui, so a change there reaches each variant that does not replace the same positions. A
 * public function joins a header, a detail and the trailer into a Formato, turns it into a Gerador
 * through geradorDe and keeps both in function statics, built on the first call. The two variants
 * that name the title's bank also pass through comBancoDoTitulo, which supplies the value their
 * header reads.
 */
#include "layouts/writers/sofisa/Sofisa.h"
#include "layouts/writers/engine/Formato400.h"
#include "layouts/writers/skeleton/Esqueleto.h"

namespace kel::remessa::sofisa {

using namespace kel::remessa::esqueleto;

// Works one for one, so the length stays and the fields that follow keep their positions: "RUA A,
// 10" becomes "RUA A  10". Accented letters lie outside the three ranges and turn into blanks too.
QString SomenteAlfanumerico(const QString& texto)
{
    QString r = texto;
    for (QChar& ch : r) {
        const char16_t u = ch.unicode();
        const bool alfanumerico = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!alfanumerico)
            ch = u' ';
    }
    return r;
}

namespace {

const QString FRASE = QStringLiteral("o Banco Sofisa");
// The key that links comBancoDoTitulo, which stores the bank's text, to headerBancoDoTitulo, which
// reads it.
const QString kBanco = QStringLiteral("BANCO_SOFISA");
// One condition decides the inscription type at 2, the document at 4 in detalheV2 and the optional
// type 5 record, so the three speak of the same party.
const Condicao imprimeSacador = flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"));

// A name/address text (upper case, cut, cleaned), then letters and digits only.
Valor alfanumerico(const QString& coluna, int n)
{
    // The cleaning wraps the value made by texto and so runs on text already cut to n. The columns
    // of v are handed on, since the new value still reads them.
    Valor v = texto(coluna, n);
    auto f = v.funcao;
    return Valor([f](Contexto& c) { return SomenteAlfanumerico(f(c)); }, v.colunas,
                 QStringLiteral("N(%1, %2)").arg(coluna).arg(n));
}

// The nosso número: for a title of bank 341 the bank's number of the title,
// otherwise NOSSO_NUMERO; first 13, upper case, zeros to 13.
Valor nossoNumero()
{
    const Condicao itau(
        [](Contexto& c) { return apara(c.linha.texto(QStringLiteral("CODIGO_BANCO"))) == u"341"; }, {QStringLiteral("CODIGO_BANCO")},
        QStringLiteral("CODIGO_BANCO = 341"));
    // Both branches are 13 wide, so the choice does not move the fields after it.
    return se(itau, zpu("NUMERO_TITULO_BANCO", 13), zpu("NOSSO_NUMERO", 13));
}

// ---- records ----------------------------------------------------------------

Registro header(Valor banco)
{
    return headerPadrao(bc("IDENTIFICACAO_EMPRESA_COBRANCA", 20), std::move(banco));
}

Registro detalhe()
{
    // Each position is the previous one plus its width: 63 + 8 = 71, 71 + 13 = 84. These rows
    // reach 160 and the shared blocks go on from there; two of them receive alfanumerico, so that
    // client and guarantor texts get the same cleaning.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, se(imprimeSacador, zc("TIPO_INSCRICAO_SACADOR", 2), zc("TIPO_INSCRICAO_EMPRESA", 2))},
        {4, 14, bc("INSCRICAO_EMPRESA", 14)},
        {18, 20, bc("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 8, zpu("NOSSO_NUMERO_BCOCORRESPONDENTE", 8)},
        {71, 13, nossoNumero()},
        {84, 24, brancos(24)},
        {108, 1, bp("CARTEIRA_IMPRESSAO", 1)},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bpu("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, zc("CODIGO_BANCO", 3)},
        {143, 5, lit("00000")},
        {148, 2, bp("ESPECIE_BOLETO", 2)},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 2, zp("INSTRUCAO_1", 2)},
        {159, 2, zp("INSTRUCAO_2", 2)},
    }, blocoEncargos(), blocoCliente(30, &alfanumerico), blocoFechamento(sacador(30, &alfanumerico), zc("MOEDA", 1))})};
}

Registro detalheV2Sacador()
{
    // The wider correspondent number moves nossoNumero() from 71 to 74, and the room comes from
    // the 24 blanks at 84. 11 + 13 + 3 positions fill 63-89, the fine block follows, and the field
    // at 108 stays where it was.
    return substitui(detalhe(), juntaCampos({{
        {63, 11, zpu("NOSSO_NUMERO_BCOCORRESPONDENTE", 11)},
        {74, 13, nossoNumero()},
        {87, 3, brancos(3)},
    }, blocoMulta(FormaMulta::MultaZerada)}));
}

Registro detalheV4Sacador()
{
    // Replaces the choice made by imprimeSacador: here the type at 2 comes from one column
    // whatever the flag says.
    return substitui(detalheV2Sacador(), {{2, 2, zc("TIPO_INSCRICAO_SACADOR4", 2)}});
}

Registro detalheV2()
{
    // The type at 2 already follows imprimeSacador through detalhe(); this makes the document at 4
    // follow it as well.
    return substitui(detalheV2Sacador(),
                     {{4, 14, se(imprimeSacador, bc("CPF_CNPJ_AVALISTA", 14), bc("INSCRICAO_EMPRESA", 14))}});
}

// The drawer-guarantor's address (type 5) of sofisav2.
Registro registro5()
{
    // Unlike enderecoSacador5(), this record takes the inscription type and document from the
    // guarantor's columns, not the company's.
    return Registro{QStringLiteral("registro 5"), Papel::Opcional, 400, {
        {1, 1, lit("5")},
        {2, 120, brancos(120)},
        {122, 2, zc("TIPO_INSCRICAO_SAC_AVALISTA637", 2)},
        {124, 14, bc("CPF_CNPJ_AVALISTA", 14)},
        {138, 40, alfanumerico(QStringLiteral("LOGRADOURO_SACADOR"), 40)},
        {178, 12, alfanumerico(QStringLiteral("BAIRRO_SACADOR"), 12)},
        {190, 8, zc("CEP_SACADOR", 8)},
        {198, 15, alfanumerico(QStringLiteral("CIDADE_SACADOR"), 15)},
        {213, 2, texto("ESTADO_SACADOR", 2)},
        {215, 180, brancos(180)},
        {395, 6, numero()},
    }};
}

using formato400::Formato;

Gerador geradorDe(const Formato& f)
{
    return formato400::gerador(f, FRASE, Numeracao::ContadorProprio, {::cnab400, ::cnab444});
}

// sofisav3_sacador, sofisav4_sacador: the header's bank from the first row:
// its correspondent bank, else its bank, else Sofisa.
Gerador comBancoDoTitulo(Gerador g)
{
    // The function below reads these two columns, so they are added to those the generator asks
    // for.
    g.colunas << QStringLiteral("DESC_BANCO_CORRESPONDENTE") << QStringLiteral("DESC_BANCO");
    g.valoresUnicos = [](Contexto& c) {
        QString banco = c.linha.texto(QStringLiteral("DESC_BANCO_CORRESPONDENTE"));
        if (banco.isEmpty())
            banco = c.linha.texto(QStringLiteral("DESC_BANCO"));
        // The fallback has exactly the 18 characters that the header's field holds.
        if (banco.isEmpty())
            banco = QStringLiteral("637BANCO SOFISA SA");
        c.valores[kBanco] = banco;
    };
    return g;
}

const Registro& trailer()
{
    static const Registro r = trailerPadrao();
    return r;
}
const Registro& headerSofisa()
{
    static const Registro r = header(bancoLiteral(QStringLiteral("637SOFISA S/A")));
    return r;
}
const Registro& headerBancoDoTitulo()
{
    static const Registro r = header(b(unico(kBanco), 18));
    return r;
}

} // namespace

const Gerador& sofisa()
{
    static const Formato f = Formato::de(headerSofisa(), detalhe(), trailer());
    static const Gerador g = geradorDe(f);
    return g;
}

const Gerador& sofisav2_sacador()
{
    static const Formato f = Formato::de(headerSofisa(), detalheV2Sacador(), trailer());
    static const Gerador g = geradorDe(f);
    return g;
}

const Gerador& sofisav3_sacador()
{
    static const Formato f = Formato::de(headerBancoDoTitulo(), detalheV2Sacador(), trailer());
    static const Gerador g = comBancoDoTitulo(geradorDe(f));
    return g;
}

const Gerador& sofisav4_sacador()
{
    static const Formato f = Formato::de(headerBancoDoTitulo(), detalheV4Sacador(), trailer());
    static const Gerador g = comBancoDoTitulo(geradorDe(f));
    return g;
}

const Gerador& sofisav2()
{
    // r5 is passed on by address, so it is static and declared before the generator that refers to
    // it.
    static const Formato f = Formato::de(headerSofisa(), detalheV2(), trailer());
    static const Registro r5 = registro5();
    static const Gerador g = comOpcionais(geradorDe(f), {{&r5, imprimeSacador}});
    return g;
}

} // namespace kel::remessa::sofisa

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSofisa, kel::remessa::sofisa::sofisa)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSofisaV2sacador, kel::remessa::sofisa::sofisav2_sacador)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSofisaV3sacador, kel::remessa::sofisa::sofisav3_sacador)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSofisaV4sacador, kel::remessa::sofisa::sofisav4_sacador)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaSofisaV2, kel::remessa::sofisa::sofisav2)
