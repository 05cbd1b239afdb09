// How a payment splits into gross, surcharge and discount, swept over every
// amount up to 2.000,00 and discount percentages with and without exact half
// cents: the discount is the percentage of the value on the exact decimal
// amounts, a half cent up; a payer who paid the value less that discount
// settles the title, one cent less leaves one cent open, and nothing ever
// settles more than the title's value.
#include "workbench/retorno/DivisaoRecebimento.h"
#include <gtest/gtest.h>
#include <cmath>

using kel::retorno::descontoEmCentavos;
using kel::retorno::divideRecebimento;

namespace {

qint64 centavos(double v)
{
    return std::llround(v * 100.0);
}

// The percentages as the title keeps them (four places), in ten-thousandths.
const qint64 kPercentuais[] = {5000, 7500, 15000, 22500, 25000, 35000, 75000, 125000, 1, 12345, 333333, 999999, 1000000};

} // namespace

TEST(DivisaoRecebimento, TheDiscountIsThePercentageOnExactCentsAHalfCentUp)
{
    EXPECT_EQ(descontoEmCentavos(77740, 2.5), 1944);
    EXPECT_EQ(descontoEmCentavos(6700, 1.5), 101);
    EXPECT_EQ(descontoEmCentavos(100, 0.5), 1);
    EXPECT_EQ(descontoEmCentavos(99, 0.5), 0);
    EXPECT_EQ(descontoEmCentavos(0, 2.5), 0);
    for (const qint64 dezMilesimos : kPercentuais) {
        const double percentual = double(dezMilesimos) / 10000.0;
        SCOPED_TRACE(percentual);
        for (qint64 t = 1; t <= 200000; ++t) {
            const qint64 d = descontoEmCentavos(t, percentual);
            // d is within half a cent of t × p / 100, and a tie goes up:
            // 2 × |d × 10^6 − t × p × 10^4| ≤ 10^6 (p in ten-thousandths).
            const __int128 exato = __int128(t) * dezMilesimos;   // in millionths of a cent
            const __int128 dif = __int128(d) * 1000000 - exato;
            ASSERT_LE(dif * 2, 1000000) << t;
            ASSERT_GT(dif * 2, -1000000) << t;
        }
    }
}

TEST(DivisaoRecebimento, PayingTheValueLessItsDiscountSettlesTheTitle)
{
    for (const qint64 dezMilesimos : kPercentuais) {
        const double percentual = double(dezMilesimos) / 10000.0;
        SCOPED_TRACE(percentual);
        for (qint64 t = 1; t <= 200000; t += 3) {
            const double valor = double(t) / 100.0;
            const qint64 d = descontoEmCentavos(t, percentual);
            for (const qint64 diferenca : {qint64(0), qint64(-1), qint64(1)}) {
                const qint64 p = t - d + diferenca;
                if (p < 0)
                    continue;
                const auto r = divideRecebimento(valor, double(p) / 100.0, percentual);
                const qint64 bruto = centavos(r.bruto), desconto = centavos(r.desconto);
                ASSERT_LE(bruto, t) << t << " " << diferenca;
                if (p > t) {
                    // (no discount to take: the rest is a surcharge)
                    ASSERT_EQ(bruto, t);
                    ASSERT_EQ(centavos(r.acrescimo), p - t);
                    ASSERT_EQ(desconto, 0);
                    continue;
                }
                // what the payer paid and the discount make the gross
                ASSERT_EQ(bruto, p + desconto) << t << " " << diferenca;
                ASSERT_EQ(centavos(r.acrescimo), 0);
                ASSERT_EQ(desconto, diferenca > 0 ? std::max<qint64>(0, d - diferenca) : d) << t << " " << diferenca;
                // settled exactly when the payer paid at least the value less the discount
                ASSERT_EQ(bruto == t, diferenca >= 0) << t << " " << diferenca;
            }
        }
    }
}
