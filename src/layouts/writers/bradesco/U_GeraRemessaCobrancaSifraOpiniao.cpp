#include "layouts/writers/bradesco/U_GeraRemessaCobrancaSifraOpiniao.h"
#include "layouts/writers/bradesco/MembrosBradesco.h"

namespace U_GeraRemessaCobrancaSifraOpiniao {

using namespace kel::remessa;
using namespace kel::remessa::campos;

namespace {

// City and state: the first n characters, upper-cased, padded, cleaned.
Valor local(const QString& coluna, int n)
{
    return limpa(retSpace(upper(primeiros(col(coluna), n)), n));
}

} // namespace

// Sifra - Opiniao: the Bradesco header and trailer with a detail of its own:
// the drawee's telephone where the Bradesco detail has the company, no fine,
// the invoice number, discount plus abatement on every row, the drawee's city
// and state, and the title's control number near the end. CNAB 400 only.
void GeraRemessaCobranca(TF_ArquivoRemessaDetalhe*& form)
{
    static const Registro header = bradesco::header(QStringLiteral("237BRADESCO"));
    static const Registro detalhe = substitui(bradesco::detalhe(), {
        {21, 17, zeros(17)},
        {38, 25, fcA(apara(col("FONE_CLIENTE")), 25)},
        {66, 5, zeros(5)},
        {93, 1, lit("0")},
        {94, 1, brancos(1)},
        {95, 10, fcA(primeiros(col("NOTA_FISCAL"), 10), 10)},
        {105, 4, brancos(4)},
        {148, 2, lit("01")},
        {150, 1, lit("N")},
        {180, 13, quantia(soma({"VALOR_DESCONTO", "VALOR_ABATIMENTO"}), 13)},
        {206, 13, zeros(13)},
        {275, 40, nome("ENDERECO_CLIENTE", 40)},
        {335, 15, local(QStringLiteral("CIDADE_CLIENTE"), 15)},
        {350, 2, local(QStringLiteral("UF_CLIENTE"), 2)},
        {352, 25, fcA(upper(col("SEU_NUMERO")), 25)},
        {377, 3, brancos(3)},
        {380, 15, brancos(15)},
    });
    static const Registro trailer = bradesco::trailer();
    static const Gerador gerador = [] {
        Gerador g;
        // the texts name the party for item 0 and Bradesco for the others
        g.recusaCnab240 = recusaCnab240Para(QStringLiteral("o Banco Sifra - Opiniao"));
        g.recusaOutros = recusaLayoutPara(QStringLiteral("o Banco Bradesco"));
        g.itensAceitos = {cnab400};
        g.numeracao = Numeracao::Dataset;
        g.header = &header;
        g.detalhe = &detalhe;
        g.trailer = &trailer;
        return g;
    }();
    gera(*form, gerador);
}

} // namespace U_GeraRemessaCobrancaSifraOpiniao
