/*
 * Holds the rules for record tables: how a value is evaluated, how one record is derived from
 * another, and what makes a record well formed. Derived records are checked as they are built, so
 * a bad table throws before it can be used.
 */
#include "layouts/writers/engine/Registro.h"
#include "layouts/writers/engine/Contexto.h"
#include <algorithm>
#include <stdexcept>

namespace kel::remessa {

Valor::Valor(Funcao f, QStringList cols, QString desc, bool maiusc)
    : funcao(std::move(f)), colunas(std::move(cols)), descricao(std::move(desc)), maiusculo(maiusc)
{
    // The lambda keeps its own copy of the function, not a pointer to this object, so a copied or
    // moved Valor stays valid.
    if (funcao)
        escrita = [f = funcao](Contexto& c, QString& linha) { anexa(linha, f(c)); };
}

Valor::Valor(Escrita e, QStringList cols, QString desc, bool maiusc)
    : escrita(std::move(e)), colunas(std::move(cols)), descricao(std::move(desc)), maiusculo(maiusc)
{
    if (escrita)
        funcao = [e = escrita](Contexto& c) {
            QString t;
            e(c, t);
            return t;
        };
}

// Returns the first fault found, or an empty text when the fields, in table order, cover 1 to
// largura without gap or overlap.
QString posicoesInvalidas(const Registro& r)
{
    int esperado = 1;
    for (const Campo& c : r.campos) {
        if (c.tamanho <= 0)
            return QStringLiteral("campo na posição %1 sem tamanho").arg(c.inicio);
        if (!c.valor)
            return QStringLiteral("campo %1-%2 sem valor").arg(c.inicio).arg(c.fim());
        if (c.inicio != esperado)
            return QStringLiteral("campo %1-%2 começa na posição %1, mas o anterior termina na %3")
                .arg(c.inicio).arg(c.fim()).arg(esperado - 1);
        // A field at 401 with 44 characters ends at 444, so the next must start at 445.
        esperado = c.fim() + 1;
    }
    if (esperado - 1 != r.largura)
        return QStringLiteral("os campos terminam na posição %1 e o registro tem %2").arg(esperado - 1).arg(r.largura);
    return QString();
}

void verificaDeclaracao(const Registro& r)
{
    const QString erro = posicoesInvalidas(r);
    if (!erro.isEmpty())
        throw std::logic_error(QStringLiteral("Registro %1 mal declarado: %2").arg(r.nome, erro).toStdString());
}

Registro substitui(const Registro& base, const std::vector<Campo>& substitutos)
{
    Registro r = base;
    std::vector<Campo> campos;
    for (const Campo& c : base.campos) {
        bool coberto = false;
        // Any overlap drops the whole base field: 10-14 against a replacement at 12-13 is removed,
        // leaving 10-11 and 14 uncovered unless other replacements fill them.
        for (const Campo& s : substitutos)
            coberto = coberto || !(c.fim() < s.inicio || c.inicio > s.fim());
        if (!coberto)
            campos.push_back(c);
    }
    campos.insert(campos.end(), substitutos.begin(), substitutos.end());
    // Replacements were appended at the end, and the check below needs ascending positions.
    std::stable_sort(campos.begin(), campos.end(), [](const Campo& a, const Campo& b) { return a.inicio < b.inicio; });
    r.campos = std::move(campos);
    // a replacement that covers part of a field only leaves a gap: told here
    verificaDeclaracao(r);
    return r;
}

Registro estende(const Registro& base, const QString& nome, int largura, const std::vector<Campo>& mais)
{
    Registro r = base;
    r.nome = nome;
    r.largura = largura;
    // Not sorted here: the added fields must be in order and start right after the base's last
    // one.
    r.campos.insert(r.campos.end(), mais.begin(), mais.end());
    verificaDeclaracao(r);
    return r;
}

} // namespace kel::remessa

namespace kel::remessa {

// Names differing only in case count as one; the first spelling met is kept.
QStringList colunasLidas(const Registro& r)
{
    QStringList cols;
    for (const Campo& c : r.campos)
        for (const QString& col : c.valor.colunas)
            if (!cols.contains(col, Qt::CaseInsensitive))
                cols << col;
    return cols;
}

QString descreve(const Registro& r)
{
    QString s;
    for (const Campo& c : r.campos)
        s += QStringLiteral("%1-%2 %3  %4\n")
                 .arg(c.inicio, 3, 10, QChar(u'0'))
                 .arg(c.fim(), 3, 10, QChar(u'0'))
                 .arg(c.tamanho, 3)
                 .arg(c.valor.descricao);
    return s;
}

} // namespace kel::remessa
