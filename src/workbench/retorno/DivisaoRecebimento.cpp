#include "workbench/retorno/DivisaoRecebimento.h"
#include <algorithm>
#include <cmath>

namespace kel::retorno {

namespace {

double centavos(double v)
{
    return std::round(v * 100.0) / 100.0;
}

} // namespace

DivisaoRecebimento divideRecebimento(double aberto, double pago, double percentualDesconto)
{
    const double t = centavos(aberto);
    const double p = centavos(pago);
    if (p > t)
        return {t, centavos(p - t), 0};
    if (percentualDesconto > 0) {
        const double desconto = std::max(0.0, std::min(centavos(t * percentualDesconto / 100.0), centavos(t - p)));
        return {centavos(p + desconto), 0, desconto};
    }
    if (p < t && p != 0)
        return {t, 0, centavos(t - p)};
    return {p, 0, 0};
}

} // namespace kel::retorno
