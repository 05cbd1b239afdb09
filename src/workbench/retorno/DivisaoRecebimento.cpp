#include "workbench/retorno/DivisaoRecebimento.h"
#include <QDateTime>
#include <algorithm>
#include <climits>
#include <cmath>

namespace kel::retorno {

namespace {

// Amounts are split on whole cents and percentages on millionths, as the
// decimal numbers they were (a binary product would put an exact half cent
// on either side of it).
constexpr qint64 kPartesDoPercentual = 1000000;

qint64 emCentavos(double v)
{
    return std::llround(v * 100.0);
}

double emReais(qint64 centavos)
{
    return double(centavos) / 100.0;
}

// A day as the number it was, a missing date as the earliest.
qint64 dia(const QVariant& d)
{
    return (d.isValid() && !d.isNull()) ? d.toDateTime().toMSecsSinceEpoch() : LLONG_MIN;
}

} // namespace

bool pagoNoPrazoDoDesconto(double aberto, double pago, const QVariant& movimento, const QVariant& limite, double percentual)
{
    return emCentavos(pago) <= emCentavos(aberto) && dia(movimento) <= dia(limite) && percentual > 0;
}

qint64 descontoEmCentavos(qint64 valorEmCentavos, double percentual)
{
    // (beyond a million per cent the discount is the whole value anyway)
    if (!(std::fabs(percentual) <= 1e6))
        percentual = std::isnan(percentual) ? 0 : std::copysign(1e6, percentual);
    const qint64 partes = std::llround(percentual * double(kPartesDoPercentual));
    // cents × millionths of a percent: cents × percent / 100, in
    // hundred-millionths of a cent
    const __int128 produto = __int128(valorEmCentavos) * partes;
    const __int128 divisor = __int128(100) * kPartesDoPercentual;
    const __int128 metade = divisor / 2;
    // half away from zero
    return qint64(produto >= 0 ? (produto + metade) / divisor : -((-produto + metade) / divisor));
}

DivisaoRecebimento divideRecebimento(double aberto, double pago, double percentualDesconto)
{
    const qint64 t = emCentavos(aberto);
    const qint64 p = emCentavos(pago);
    if (p > t)
        return {emReais(t), emReais(p - t), 0};
    if (percentualDesconto > 0) {
        const qint64 desconto = std::max<qint64>(0, std::min(descontoEmCentavos(t, percentualDesconto), t - p));
        return {emReais(p + desconto), 0, emReais(desconto)};
    }
    if (p < t && p != 0)
        return {emReais(t), 0, emReais(t - p)};
    return {emReais(p), 0, 0};
}

} // namespace kel::retorno
