/*
 * Builds the two ABC Brasil writers from shared record pieces. leBancoRemessa first stores the
 * remittance's bank in the context; conditions then choose the contents of fields from that value
 * and from the title's own columns. detalheV2 starts from detalhe and replaces only the fields
 * that differ. Both writers go through comBancoRemessa, because remessa341 depends on the stored
 * bank.
 */
#include "layouts/writers/abc/AbcBrasil.h"
#include "layouts/writers/skeleton/RegistrosComuns.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace kel::remessa::abc {

using namespace kel::remessa::esqueleto;

namespace {

const QString FRASE = QStringLiteral("o Banco ABC Brasil");
const QString kBancoRemessa = QStringLiteral("abc.bancoRemessa");
const QString NOSSO_CORRESPONDENTE = QStringLiteral("NOSSO_NUMERO_BCOCORRESPONDENTE");

// The remittance's bank: the dataset's parameter CODIGO_BANCO, read once.
void leBancoRemessa(Contexto& c)
{
    // The parameter is reached through Query. With another kind of dataset the cast gives null,
    // and the error stops the remittance before the bank-dependent fields are chosen.
    auto* q = dynamic_cast<kel::db::Query*>(&c.dados);
    if (!q)
        throw kel::db::DbError(QStringLiteral("O conjunto de dados da remessa não tem o parâmetro CODIGO_BANCO."));
    // Stored as a plain integer's text, without leading zeros, which is the form remessa341
    // compares: bank 1 would be "1", not "001".
    c.valores[kBancoRemessa] = QString::number(q->ParamByName(QStringLiteral("CODIGO_BANCO")).AsInteger());
}

Condicao remessa341()
{
    // The column list is empty because the value comes from c.valores, not from the row.
    return Condicao([](Contexto& c) { return c.valor(kBancoRemessa) == u"341"; }, {},
                    QStringLiteral("banco da remessa = 341"));
}

Condicao titulo237()
{
    return inteiroIgual(QStringLiteral("CODIGO_BANCO"), 237);
}

Condicao carteira6()
{
    return igual(QStringLiteral("CARTEIRA_IMPRESSAO"), QStringLiteral("6"));
}

// 74-86 of a remittance of bank 341: the first 8 characters of the nosso
// número, upper-cased, zeros to 13.
Valor nosso341()
{
    return z(upper(primeiros(col("NOSSO_NUMERO"), 8)), 13);
}

Registro header()
{
    return headerPadrao(zp("IDENTIFICACAO_EMPRESA_COBRANCA", 20), lit("246BANCO ABCBRASIL"));
}

Registro detalhe()
{
    const Condicao r341 = remessa341();
    const Condicao multa = positivo(QStringLiteral("PORCENTAGEM_MULTA"));
    // In nested se calls the first condition that holds wins, so bank 341 overrides the portfolio
    // and title-bank tests. The two number areas are decided separately: outside 341, a portfolio
    // 6 title of bank 237 carries NOSSO_NUMERO at both 63-73 and 74-86. The fine area must stay 18
    // wide: 1 + 13 + 2 + 2.
    return Registro{QStringLiteral("detalhe"), Papel::Detalhe, 400, juntaCampos({{
        {1, 1, lit("1")},
        {2, 2, zc("TIPO_INSCRICAO_EMPRESA", 2)},
        {4, 14, zc("INSCRICAO_EMPRESA", 14)},
        {18, 20, zp("IDENTIFICACAO_EMPRESA_COBRANCA", 20)},
        {38, 25, bpu("SEU_NUMERO", 25)},
        {63, 11, se(r341, zeros(11),
                    se(carteira6(), zpu("NOSSO_NUMERO", 11),
                       se(naoNulo(NOSSO_CORRESPONDENTE), zpu(NOSSO_CORRESPONDENTE, 11), zeros(11))))},
        {74, 13, se(r341, nosso341(), se(titulo237(), zpu("NOSSO_NUMERO", 13), zeros(13)))},
        {87, 3, brancos(3)},
        {90, 18, se(multa, junta({lit("2"), zpu("PORCENTAGEM_MULTA_4C", 13), lit("01"), brancos(2)}), brancos(18))},
        {108, 1, se(r341, lit("A"), bc("CARTEIRA_IMPRESSAO", 1))},
        {109, 2, zc("CODIGO_INSTRUCAO_COBRANCA", 2)},
        {111, 10, bpu("NUMERO_TITULO", 10)},
        {121, 6, zc("DATA_VENCIMENTO", 6)},
        {127, 13, zc("VALOR", 13)},
        {140, 3, se(r341, zc("CODIGO_BANCO", 3), se(titulo237(), zc("CODIGO_BANCO", 3), lit("246")))},
        {143, 5, lit("00000")},
        {148, 2, lit("01")},
        {150, 1, aceite()},
        {151, 6, zc("DATA_EMISSAO", 6)},
        {157, 4, lit("0000")},
    }, blocoEncargos(), blocoCliente(30),
        // the drawer-guarantor trimmed, upper-cased, cut to 30, cleaned
        blocoFechamento(sacador(30, &nome), se(r341, lit("1"), zc("MOEDA", 1)))})};
}

Registro detalheV2()
{
    const Condicao r341 = remessa341();
    // The correspondent's number moves from 63-73 to 74-86, where its absence now leaves blanks
    // instead of zeros. The four zeros at 157-160 give way to two instructions of two characters,
    // covering the same span.
    return substitui(detalhe(), juntaCampos({{
        {63, 11, se(r341, zeros(11), se(carteira6(), zpu("NOSSO_NUMERO", 11), zeros(11)))},
        {74, 13, se(r341, nosso341(),
                    se(titulo237(), zpu("NOSSO_NUMERO", 13),
                       se(naoNulo(NOSSO_CORRESPONDENTE), zpu(NOSSO_CORRESPONDENTE, 13), brancos(13))))},
        {87, 3, brancos(3)},
    }, blocoMulta(FormaMulta::MultaZerada), {
        {140, 3, zc("CODIGO_BANCO", 3)},
        {157, 2, zc("INSTRUCAO_1", 2)},
        {159, 2, zc("INSTRUCAO_2", 2)},
    }}));
}

Gerador comBancoRemessa(Gerador g)
{
    g.valoresUnicos = &leBancoRemessa;
    return g;
}

} // namespace

const Gerador& abcBrasil()
{
    static const Registro h = header(), d = detalhe(), t = trailerPadrao();
    static const Gerador g = comBancoRemessa(gerador(FRASE, Numeracao::Dataset, h, d, t));
    return g;
}

const Gerador& abcBrasilV2()
{
    // The extra records are passed by address, so they are static like the writer that refers to
    // them.
    static const Registro h = header(), d = detalheV2(), t = trailerPadrao(), s = enderecoSacador5(),
                          n = notaFiscal(FormaNota::SlotsZeros);
    static const Gerador g = comBancoRemessa(gerador(FRASE, Numeracao::ContadorProprio, h, d, t, {
        {&s, flag(QStringLiteral("IMPRIME_SACADOR_AVALISTA"))},
        {&n, temNota()},
    }));
    return g;
}

} // namespace kel::remessa::abc

KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaAbcBrasil, kel::remessa::abc::abcBrasil)
KELMORAN_UNIDADE_REMESSA(U_GeraRemessaCobrancaAbcBrasilV2, kel::remessa::abc::abcBrasilV2)
