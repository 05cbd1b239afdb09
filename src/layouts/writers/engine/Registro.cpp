#include "layouts/writers/engine/Registro.h"
#include <algorithm>
#include <stdexcept>

namespace kel::remessa {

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
    for (const Campo& s : substitutos) {
        std::vector<Campo> restantes;
        for (const Campo& c : r.campos) {
            const bool dentro = c.inicio >= s.inicio && c.fim() <= s.fim();
            const bool fora = c.fim() < s.inicio || c.inicio > s.fim();
            if (!dentro && !fora)
                throw std::logic_error(QStringLiteral("Registro %1: o campo %2-%3 cortaria o campo %4-%5")
                                           .arg(base.nome).arg(s.inicio).arg(s.fim()).arg(c.inicio).arg(c.fim())
                                           .toStdString());
            if (fora)
                restantes.push_back(c);
        }
        restantes.push_back(s);
        std::stable_sort(restantes.begin(), restantes.end(),
                         [](const Campo& a, const Campo& b) { return a.inicio < b.inicio; });
        r.campos = std::move(restantes);
    }
    verificaDeclaracao(r);
    return r;
}

Registro estende(const Registro& base, const QString& nome, int largura, const std::vector<Campo>& mais)
{
    Registro r = base;
    r.nome = nome;
    r.largura = largura;
    r.campos.insert(r.campos.end(), mais.begin(), mais.end());
    verificaDeclaracao(r);
    return r;
}

} // namespace kel::remessa
