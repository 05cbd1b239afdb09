/*
 * Builds a remittance writer whose detail record is picked row by row, 400 or 444 wide. The longer
 * detail is derived once from the shorter one, and the writer's row function then chooses between
 * the two.
 */
#include "layouts/writers/engine/Formato400.h"

namespace kel::remessa::formato400 {

using namespace kel::remessa::campos;

namespace {
const QString LAYOUT_REMESSA = QStringLiteral("LAYOUT_REMESSA");
}

Registro detalhe444(const Registro& detalhe, const QString& colunaChave)
{
    return estende(detalhe, detalhe.nome + QStringLiteral(" 444"), 444, {{401, 44, retZero(col(colunaChave), 44)}});
}

Formato Formato::de(Registro header, Registro detalhe, Registro trailer, const QString& colunaChave)
{
    // Derived before detalhe is moved from, since the copy needs its fields intact.
    Registro d444 = formato400::detalhe444(detalhe, colunaChave);
    return Formato{std::move(header), std::move(detalhe), std::move(d444), std::move(trailer)};
}

bool linha444(Contexto& c)
{
    return c.linha.inteiro(LAYOUT_REMESSA) == ::cnab444;
}

Gerador gerador(const Formato& f, const QString& frase, Numeracao numeracao, QList<int> itens)
{
    Gerador g;
    g.recusaCnab240 = recusaCnab240Para(frase);
    g.recusaOutros = recusaLayoutPara(frase);
    g.itensAceitos = std::move(itens);
    g.numeracao = numeracao;
    g.colunas = {LAYOUT_REMESSA};
    g.header = &f.header;
    g.trailer = &f.trailer;
    g.detalhe = &f.detalhe;
    // Written only by the lambda below, so listed here for its declaration to be checked and its
    // key column read.
    g.extras = {&f.detalhe444};
    g.detalhes = [&f](Contexto& c, Escritor& e) { e.escreve(linha444(c) ? f.detalhe444 : f.detalhe); };
    return g;
}

} // namespace kel::remessa::formato400
