#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBocomBBM.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"
#include "platform/text/Format.h"

namespace U_GeraRemessaCobrancaBocomBBM {

using namespace kel::remessa;
using namespace kel::remessa::campos;

namespace {

// 71-82: the bank's title number, upper-cased and trimmed; ".", "" or "0"
// give 12 zeros, any other number is filled with zeros on the left.
Valor nossoNumeroComZeros()
{
    return calcula({QStringLiteral("NOSSO_NUMERO")}, [](Contexto& c) {
        const QString t = apara(maiusculas(c.linha.texto(QStringLiteral("NOSSO_NUMERO"))));
        if (t.isEmpty() || t == u"." || t == u"0")
            return QString(12, u'0');
        return TF_ArquivoRemessaDetalhe::FormataCampo(t, u'N', 12, true);
    }, QStringLiteral("NOSSO_NUMERO upper, aparado; \".\", \"\" ou \"0\": 12 zeros; senão FC(N, 12)"));
}

// 67-70: the fine percentage in hundredths, at least four digits (2.5 % is
// 0250). 100 % or more does not fit and stops the run.
Valor percentualMulta()
{
    return quantia(calcula({QStringLiteral("PORCENTAGEM_MULTA")}, [](Contexto& c) {
        return kel::text::FormatFloat(QStringLiteral("0000"), c.linha.numero(QStringLiteral("PORCENTAGEM_MULTA")) * 100);
    }, QStringLiteral("FormatFloat(\"0000\", PORCENTAGEM_MULTA × 100)")), 4);
}

} // namespace

// Banco Bocom BBM in the Bradesco record structure, with record 7: Santander's
// header literal, fields padded without trimming, the collecting bank 033, the
// fine by VALOR_MULTA and PORCENTAGEM_MULTA, the title number with zeros on
// the left and a species table of its own.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const bradesco::Formato formato = bradesco::Formato::de(
        substitui(bradesco::header(QStringLiteral("033SANTANDER")), {
            {27, 20, retZero(primeiros(col("IDENTIFICACAO_EMPRESA_COBRANCA"), 20), 20)},
            {47, 30, limpa(retSpace(primeiros(upper(col("NOME_EMPRESA")), 30), 30))},
            {95, 6, retZero(col("DATA_REMESSA"), 6)},
        }),
        substitui(bradesco::detalheSacador(), {
            {21, 17, retZero(primeiros(unico(bradesco::kIdEmpresa), 17), 17)},
            {38, 25, retSpace(upper(primeiros(col("SEU_NUMERO"), 25)), 25)},
            {63, 3, lit("033")},
            {66, 1, se(positivo("VALOR_MULTA"), lit("2"), zeros(1))},
            {67, 4, se(positivo("VALOR_MULTA"), percentualMulta(), zeros(4))},
            {71, 12, nossoNumeroComZeros()},
            {95, 12, brancos(12)},
            {107, 2, lit("01")},
            {148, 2, tabela("ESPECIE_BOLETO", {{"DM", "01"}, {"NP", "02"}, {"RC", "05"}, {"DS", "12"}}, "99")},
        }),
        bradesco::trailer());
    static const Registro registro7 = bradesco::registro7(formato.detalhe);
    static const Gerador gerador = bradesco::comRegistro7(
        bradesco::gerador(formato, QStringLiteral("o Banco Bocom BBM"), Numeracao::ContadorProprio), formato, registro7);
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaBocomBBM
