// TORVA_FIN.PKG_REMESSA: the banks' printed title numbers ("nosso número" with
// its check digit) and the small formatting helpers of the remittance query.
#include "hostdb/HostInternal.h"
#include "hostdb/Registry.h"
#include <algorithm>
#include <charconv>
#include <sqlite3.h>
#include <string>

namespace hostdb {
namespace {

using kel::db::Connection;
using namespace detail;

QString digitsOf(const QVariant& v) { return digitsOnly(toText(v)); }

QString pad(const QString& digits, int width)
{
    return digits.size() >= width ? digits.right(width) : digits.rightJustified(width, QLatin1Char('0'));
}

// The value of a digit (of any script, as QChar::digitValue; -1 for none).
int digito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - u'0' : c.digitValue();
}

// A check digit (0 to 10) as text.
QString digitoTexto(int d)
{
    return d >= 0 && d <= 9 ? QString(QChar(u'0' + d)) : QString::number(d);
}

// Sum of the digits weighted 2, 3, ... maxWeight from the right, cycling.
int weightedSum(const QString& base, int maxWeight)
{
    int sum = 0, w = 2;
    for (int i = base.size() - 1; i >= 0; --i) {
        sum += digito(base[i]) * w;
        w = w == maxWeight ? 2 : w + 1;
    }
    return sum;
}

// Modulo 11, weights 2..9: 11 - remainder, 0 when that is above 9.
QString dv11(const QString& base)
{
    const int r = 11 - weightedSum(base, 9) % 11;
    return digitoTexto(r > 9 ? 0 : r);
}

// Banco do Brasil's modulo 11, weights 9..2 from the right: the remainder
// itself, "X" for 10.
QString dvBrasil(const QString& base)
{
    int sum = 0, w = 9;
    for (int i = base.size() - 1; i >= 0; --i) {
        sum += digito(base[i]) * w;
        w = w == 2 ? 9 : w - 1;
    }
    const int r = sum % 11;
    return r == 10 ? QStringLiteral("X") : digitoTexto(r);
}

// Modulo 10 (weights 2, 1 from the right, products summed digit by digit).
QString dv10(const QString& base)
{
    int sum = 0, w = 2;
    for (int i = base.size() - 1; i >= 0; --i) {
        int p = digito(base[i]) * w;
        sum += p / 10 + p % 10;
        w = w == 2 ? 1 : 2;
    }
    return digitoTexto((10 - sum % 10) % 10);
}

// Sicoob: weights 3, 1, 9, 7 from the left; remainder 0 or 1 gives 0.
QString dvSicoob(const QString& base)
{
    static const int weights[] = {3, 1, 9, 7};
    int sum = 0;
    for (int i = 0; i < base.size(); ++i)
        sum += digito(base[i]) * weights[i % 4];
    const int r = sum % 11;
    return digitoTexto(r < 2 ? 0 : 11 - r);
}

QString dvSantander(const QString& base)
{
    const int r = weightedSum(base, 9) % 11;
    return digitoTexto(r < 2 ? 0 : 11 - r);
}

// `nb` is the title's bank number, read from the argument the function
// takes it in (the last one, but for Banco do Brasil and Caixa); a null
// number gives null.
using Builder = QString (*)(const QVariantList& args, const QString& nb);

struct NumberFunction {
    const char* name;
    int args;
    Builder build;
    int numberArg = -1;   // -1: the last argument
};

// The ASCII digits of an argument, as digitsOf reads them, appended to `out`:
// a text's or an integer's straight from the engine's value, any other
// through the value a HostFunction gets. False for a null argument.
bool digitosDe(sqlite3_value* v, std::string& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_TEXT: {
        const auto* t = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        for (int i = 0; i < n; ++i)
            if (t[i] >= '0' && t[i] <= '9')
                out += char(t[i]);
        return n > 0;
    }
    case SQLITE_INTEGER: {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_int64(v));
        for (const char* p = buf; p != r.ptr; ++p)
            if (*p != '-')
                out += *p;
        return true;
    }
    default: {
        const QVariant a = kel::db::hostArgument(v);
        if (isNull(a))
            return false;
        out += digitsOf(a).toStdString();
        return true;
    }
    }
}

// Bradesco: portfolio (2) and number (11), modulo 11 with weights 2..7
// (remainder 0 gives "0", remainder 1 gives "P"); null for a null number. The
// query asks it for every row of a Bradesco remittance with a new number, so
// it reads and writes the engine's bytes.
void bradesco(Connection&, int, sqlite3_value** argv, std::string& out)
{
    std::string& d = out;   // the digits, then the result in their place
    digitosDe(argv[0], d);
    const size_t carteira = d.size();
    if (!digitosDe(argv[1], d))
        return out.clear();
    if (d.size() == carteira)
        d += '0';
    char base[13];
    const auto ultimos = [&d](char* o, size_t de, size_t ate, size_t largura) {
        for (size_t i = 0; i < largura; ++i) {
            const size_t n = ate - de;
            o[i] = i + n >= largura ? d[ate - largura + i] : '0';
        }
    };
    ultimos(base, 0, carteira, 2);
    ultimos(base + 2, carteira, d.size(), 11);
    int sum = 0, w = 2;
    for (int i = 12; i >= 0; --i) {
        sum += (base[i] - '0') * w;
        w = w == 7 ? 2 : w + 1;
    }
    const int r = sum % 11;
    out.assign(base + 2, 11);
    out += r == 0 ? '0' : r == 1 ? 'P' : char('0' + (11 - r));
}

QString agencyPortfolio(const QVariantList& a, const QString& nb)
{
    const QString n = pad(nb, 10);
    return n + dv10(pad(digitsOf(a[0]), 4) + pad(digitsOf(a[1]), 3) + n);
}

template <int Width>
QString plain11(const QVariantList&, const QString& nb)
{
    const QString n = pad(nb, Width);
    return n + dv11(n);
}

const NumberFunction kNumberFunctions[] = {
    {"NUMERO_TITULO_BRASIL", 2,
     [](const QVariantList& a, const QString& nb) {
         // (number, length of the agreement code): 7 positions carry no check digit.
         const qint64 len = toInt(a[1]);
         if (len == 6)
             return pad(nb, 5) + dvBrasil(pad(nb, 5));
         if (len == 4)
             return pad(nb, 7) + dvBrasil(pad(nb, 7));
         return pad(nb, 10);
     },
     0},
    {"NUMERO_TITULO_BANCO_CEF", 3,
     [](const QVariantList& a, const QString& nb) {
         // (portfolio, number, UTILIZA_COBREBEMX): portfolio (2), number (15),
         // check digit; the query takes characters 3 to 17.
         const QString base = pad(digitsOf(a[0]), 2) + pad(nb, 15);
         return base + dv11(base);
     },
     1},
    {"NUMERO_TITULO_SANTANDER", 1,
     [](const QVariantList&, const QString& nb) { return pad(nb, 12) + dvSantander(pad(nb, 12)); }},
    {"NUMERO_TITULO_ITAU", 4,
     [](const QVariantList& a, const QString& nb) {
         const QString n = pad(nb, 8);
         return n + dv10(pad(digitsOf(a[0]), 4) + pad(digitsOf(a[1]), 5) + pad(digitsOf(a[2]), 3) + n);
     }},
    {"NUMERO_TITULO_SICREDI", 4,
     [](const QVariantList& a, const QString& nb) {
         const QString n = pad(nb, 8);
         return n + dv11(pad(digitsOf(a[0]), 4) + pad(digitsOf(a[1]), 2) + pad(digitsOf(a[2]), 5) + n);
     }},
    {"NUMERO_TITULO_SICOOB", 3,
     [](const QVariantList& a, const QString& nb) {
         const QString n = pad(nb, 7);
         return n + dvSicoob(pad(digitsOf(a[0]), 4) + pad(digitsOf(a[1]), 10) + n);
     }},
    {"NUMERO_TITULO_RURAL", 2,
     [](const QVariantList& a, const QString& nb) {
         const QString n = pad(nb, 7);
         return n + dv11(digitsOf(a[0]) + n);
     }},
    {"NUMERO_TITULO_BICBANCO", 2,
     [](const QVariantList& a, const QString& nb) {
         const QString n = pad(nb, 9);
         return n + dv11(pad(digitsOf(a[0]), 4) + n);
     }},
    {"NUMERO_TITULO_PINE", 3, agencyPortfolio},
    {"NUMERO_TITULO_FIBRA", 3, agencyPortfolio},
    {"NUMERO_TITULO_INDUSTRIAL", 3, agencyPortfolio},
    {"NUMERO_TITULO_ABC_BRASIL", 3, agencyPortfolio},
    {"NUMERO_TITULO_ORIGINAL", 3, agencyPortfolio},
    {"NUMERO_TITULO_HSBC", 1, plain11<10>},
    {"NUMERO_TITULO_SAFRA", 1, plain11<8>},
    {"NUMERO_TITULO_UNIBANCO", 1, plain11<10>},
    {"NUMERO_TITULO_CITIBANK", 1, plain11<11>},
    {"NUMERO_TITULO_BANESTES", 1, plain11<8>},
    {"NUMERO_TITULO_VOITER", 1, plain11<10>},
};

PackageRegistration remessa("TORVA_FIN.PKG_REMESSA", [](Connection& c) {
    for (const char* nome : {"NUMERO_TITULO_BRADESCO", "NUMERO_TITULO_QI_QUATA", "NUMERO_TITULO_UY3", "NUMERO_TITULO_FINAXIS"})
        c.registerNativeFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.") + QLatin1String(nome), 2, bradesco);
    for (const NumberFunction& f : kNumberFunctions) {
        const Builder build = f.build;
        const int n = f.args;
        const int numero = f.numberArg < 0 ? n - 1 : f.numberArg;
        c.registerPureFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.") + QLatin1String(f.name), n,
                           [build, numero](Connection&, const QVariantList& args) -> QVariant {
                               const QVariant nbArg = args.value(numero);
                               if (isNull(nbArg))
                                   return {};
                               QString nb = digitsOf(nbArg);
                               if (nb.isEmpty())
                                   nb = QStringLiteral("0");
                               return build(args, nb);
                           });
    }
    // Kobold's check digit of a title key (agency, account, portfolio and
    // number joined): modulo 11 of its digits; null for a null key.
    c.registerPureFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_KOBOLD"), 1,
                       [](Connection&, const QVariantList& args) -> QVariant {
                           if (isNull(args.value(0)))
                               return {};
                           const QString d = digitsOf(args[0]);
                           return textResult(dv11(d.isEmpty() ? QStringLiteral("0") : d));
                       });
    // The assignor code as the banks print it: its digits.
    c.registerPureFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE"), 2,
                       [](Connection&, const QVariantList& args) { return textResult(digitsOf(args.value(1))); });
    // The remittance date in the form the bank's writers read in their header:
    // YYYYMMDD for Sicredi (748), whose header gives it eight digits; DDMMYY
    // for every other bank (a field of six).
    c.registerPureFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA"), 2,
                       [](Connection&, const QVariantList& args) -> QVariant {
                           const QDateTime d = toDate(args.value(1));
                           if (!d.isValid())
                               return {};
                           const bool oitoDigitos = !isNull(args.value(0)) && toInt(args.value(0)) == 748;
                           const QDate dia = d.date();
                           if (dia.year() < 1 || dia.year() > 9999)
                               return d.toString(oitoDigitos ? QStringLiteral("yyyyMMdd") : QStringLiteral("ddMMyy"));
                           // Written digit by digit: the query asks it for every row.
                           const int ano = dia.year();
                           QString r;
                           r.reserve(8);
                           const auto doisDigitos = [&r](int v) {
                               r += QLatin1Char(char('0' + v / 10));
                               r += QLatin1Char(char('0' + v % 10));
                           };
                           if (oitoDigitos) {
                               doisDigitos(ano / 100);
                               doisDigitos(ano % 100);
                               doisDigitos(dia.month());
                               doisDigitos(dia.day());
                           } else {
                               doisDigitos(dia.day());
                               doisDigitos(dia.month());
                               doisDigitos(ano % 100);
                           }
                           return r;
                       });
    // Partial reversals of a title's value: this database keeps none, so the
    // amount to reverse is always 0 (null for an unknown title).
    c.registerFunction(QStringLiteral("TORVA_FIN.PKG_REMESSA.VALOR_ESTORNO_PARCIAL"), 1,
                       [](Connection& c, const QVariantList& args) -> QVariant {
                           if (isNull(args.value(0)))
                               return {};
                           const QVariant t = scalar(c, QStringLiteral(
                               "SELECT 1 FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :1"), {toInt(args[0])});
                           return t.isNull() ? QVariant() : QVariant(0.0);
                       });
});

} // namespace
} // namespace hostdb
