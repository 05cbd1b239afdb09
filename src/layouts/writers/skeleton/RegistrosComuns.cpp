/*
 * Provides less common records and field blocks for the same CNAB 400 writers, plus small
 * combinators over conditions and values. The combinators wrap the functions they receive and pass
 * on their column lists, so a composed condition or value still tells the writer what to read from
 * the dataset.
 */
#include "layouts/writers/skeleton/RegistrosComuns.h"

namespace kel::remessa::esqueleto {

Registro headerFaturizacao(Valor nome30, Valor banco15, const QString& versao, Valor remessa9, Valor numero6)
{
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({inicioHeader400(b(lit("FATURIZACAO"), 15)), {
        {27, 4, lit("0001")},
        {31, 2, lit("00")},
        {33, 6, zp("CODIGO_EMPRESA_BANCO", 6)},
        {39, 8, brancos(8)},
        {47, 30, std::move(nome30)},
        {77, 3, lit("999")},
        {80, 15, std::move(banco15)},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 280, brancos(280)},
        {381, 5, lit(versao)},
        {386, 9, std::move(remessa9)},
        {395, 6, std::move(numero6)},
    }})};
}

// The fixed part ends at 108, so `de109` has to fill 109-400, the record's number at 395 included.
Registro headerEmpresa12(std::vector<Campo> de109)
{
    return Registro{QStringLiteral("header"), Papel::Header, 400, juntaCampos({{
        {1, 1, lit("0")},
        {2, 25, brancos(25)},
        {27, 12, zc("CODIGO_EMPRESA_BANCO", 12)},
        {39, 8, brancos(8)},
        {47, 30, texto("NOME_EMPRESA", 30)},
        {77, 18, brancos(18)},
        {95, 6, zc("DATA_REMESSA", 6)},
        {101, 8, brancos(8)},
    }, de109})};
}

Registro enderecoSacador5()
{
    return Registro{QStringLiteral("registro 5"), Papel::Opcional, 400, {
        {1, 1, lit("5")},
        {2, 120, brancos(120)},
        {122, 2, zp("TIPO_INSCRICAO_EMPRESA", 2)},
        {124, 14, zp("INSCRICAO_EMPRESA", 14)},
        {138, 40, texto("LOGRADOURO_SACADOR", 40)},
        {178, 12, texto("BAIRRO_SACADOR", 12)},
        {190, 8, z(limpa(primeiros(col("CEP_SACADOR"), 8)), 8)},
        {198, 15, texto("CIDADE_SACADOR", 15)},
        {213, 2, texto("ESTADO_SACADOR", 2)},
        {215, 180, brancos(180)},
        {395, 6, numero()},
    }};
}

// Every message takes 70 positions, 69 of text and one for its mark: from `inicio` 2, the first
// text is at 2-70, its mark at 71, and the next text starts at 72.
std::vector<Campo> blocoMensagens69(int inicio, std::vector<LinhaMensagem69> linhas)
{
    std::vector<Campo> c;
    int p = inicio;
    for (LinhaMensagem69& l : linhas) {
        c.push_back({p, 69, std::move(l.texto)});
        c.push_back({p + 69, 1, lit(l.marca)});
        p += 70;
    }
    return c;
}

Valor linhaMensagem69(Valor texto)
{
    // Cutting comes before padding, so a long text loses its end and a short one is filled up to
    // 69.
    return limpa(retSpace(primeiros(std::move(texto), 69), 69));
}

// Keeps the columns of both sides, without repeats, although the second test is skipped on rows
// where the first fails.
Condicao ambas(Condicao a, Condicao b)
{
    QStringList cols = a.colunas;
    for (const QString& s : b.colunas)
        if (!cols.contains(s, Qt::CaseInsensitive))
            cols << s;
    const QString desc = QStringLiteral("%1 e %2").arg(a.descricao, b.descricao);
    return Condicao([fa = std::move(a.funcao), fb = std::move(b.funcao)](Contexto& c) { return fa(c) && fb(c); },
                    cols, desc);
}

Condicao nao(Condicao a)
{
    const QString desc = QStringLiteral("não (%1)").arg(a.descricao);
    return Condicao([f = std::move(a.funcao)](Contexto& c) { return !f(c); }, a.colunas, desc);
}

// Drops a leading zero: with `n` 6, "0123456" gives "123456". A text starting with another
// character is handed to recusaValor, since dropping a significant digit would change the number.
// An empty text stays empty, and a short result is not padded.
Valor semPrimeiro(Valor v, int n)
{
    const QString desc = QStringLiteral("sem o primeiro(%1, %2)").arg(v.descricao).arg(n);
    auto f = v.funcao;
    return Valor([f = std::move(f), n](Contexto& c) {
        const QString t = f(c);
        if (!t.isEmpty() && t[0] != u'0')
            c.recusaValor(t);
        return t.mid(1, n);
    }, v.colunas, desc);
}

} // namespace kel::remessa::esqueleto
