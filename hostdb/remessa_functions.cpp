// TORVA_FIN.PKG_REMESSA functions behind the remittance writer datasets: the
// printed "nosso número" of each bank (the stored bank number with the bank's
// check digit), the bank's forms of the assignor code and of the remittance
// date, and partial reversals of a title's value.
#include "hostdb/remessa_functions.h"
#include "hostdb/HostInternal.h"
#include "hostdb/Registry.h"

namespace hostdb {
namespace {

using kel::db::Connection;
using namespace detail;

// Weighted modulus-11 sum: weights 2..maxWeight from the rightmost digit, cycling.
int somaModulo11(const QString& digits, int maxWeight)
{
    int sum = 0, weight = 2;
    for (int i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    return sum % 11;
}

// The common modulus-11 digit: 11 - remainder, 0 when that gives 10 or 11.
QString digitoModulo11(const QString& digits, int maxWeight = 9)
{
    const int dv = 11 - somaModulo11(digits, maxWeight);
    return QString::number(dv >= 10 ? 0 : dv);
}

// Modulus 10 with weights 2, 1 from the right (a product's digits are summed).
QString digitoModulo10(const QString& digits)
{
    int sum = 0, weight = 2;
    for (int i = digits.size() - 1; i >= 0; --i) {
        const int p = (digits[i].unicode() - u'0') * weight;
        sum += p / 10 + p % 10;
        weight = weight == 2 ? 1 : 2;
    }
    const int dv = (10 - sum % 10) % 10;
    return QString::number(dv);
}

QString zeros(const QString& digits, int width)
{
    return digits.rightJustified(width, QLatin1Char('0')).right(qMax(width, 0));
}

// The digits of the stored bank number; null when it has none.
bool numeroBanco(const QVariant& v, QString& digits)
{
    digits = digitsOnly(toText(v));
    return !digits.isEmpty();
}

// Bradesco: portfolio (2) and number (11) with weights 2..7; remainder 1 gives "P".
QString numeroBradesco(const QString& carteira, const QString& numero)
{
    const QString n = zeros(numero, 11);
    const int r = somaModulo11(zeros(digitsOnly(carteira), 2) + n, 7);
    const QString dv = r == 0 ? QStringLiteral("0") : r == 1 ? QStringLiteral("P") : QString::number(11 - r);
    return n + dv;
}

// (portfolio, number): the Bradesco form, which the funds that take Bradesco's
// layout (QI, UY3, Finaxis) share.
QVariant carteiraNumero(const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(1), n))
        return {};
    return numeroBradesco(toText(args.value(0)), n);
}

// (number): the number to `width` digits followed by its modulus-11 digit.
kel::db::HostFunction numeroComDigito(int width, int maxWeight)
{
    return [width, maxWeight](Connection&, const QVariantList& args) -> QVariant {
        QString n;
        if (!numeroBanco(args.value(0), n))
            return {};
        const QString z = zeros(n, width);
        return z + digitoModulo11(z, maxWeight);
    };
}

// (agency, portfolio, number): number to 10 digits and the modulus-10 digit of
// agency (4), portfolio (3) and number.
QVariant agenciaCarteiraNumero(Connection&, const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(2), n))
        return {};
    const QString z = zeros(n, 10);
    return z + digitoModulo10(zeros(digitsOnly(toText(args.value(0))), 4) + zeros(digitsOnly(toText(args.value(1))), 3) + z);
}

// Banco do Brasil (number, length of the agreement): agreements of 7 digits
// take a 10-digit number without check digit; shorter ones a number that fills
// 11 positions with the agreement, and a check digit (remainder 10 gives "X").
QVariant numeroBrasil(Connection&, const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(0), n))
        return {};
    const qint64 convenio = toInt(args.value(1));
    if (convenio >= 7)
        return zeros(n, 10);
    const QString z = zeros(n, convenio == 6 ? 5 : 7);
    int sum = 0, weight = 9;
    for (int i = z.size() - 1; i >= 0; --i) {
        sum += (z[i].unicode() - u'0') * weight;
        weight = weight == 2 ? 9 : weight - 1;
    }
    const int r = sum % 11;
    return z + (r == 10 ? QStringLiteral("X") : QString::number(r));
}

// Caixa (portfolio, number, COM flag): "1" for registered portfolios ("2"
// otherwise), "4" (issued by the assignor), the number to 15 digits and, unless
// the COM component adds it itself, the modulus-11 digit.
QVariant numeroCaixa(Connection&, const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(1), n))
        return {};
    const QString carteira = toText(args.value(0)).trimmed();
    const QString prefixo = (carteira == QLatin1String("2") || carteira.startsWith(QLatin1String("SR")))
                                ? QStringLiteral("24") : QStringLiteral("14");
    const QString z = prefixo + zeros(n, 15);
    return toInt(args.value(2)) != 0 ? z : z + digitoModulo11(z);
}

// Itau (agency, account, portfolio, number): number to 8 digits and the
// modulus-10 digit of agency (4), account (5), portfolio (3) and number.
QVariant numeroItau(Connection&, const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(3), n))
        return {};
    const QString z = zeros(n, 8);
    return z + digitoModulo10(zeros(digitsOnly(toText(args.value(0))), 4) + zeros(digitsOnly(toText(args.value(1))), 5)
                              + zeros(digitsOnly(toText(args.value(2))), 3) + z);
}

// Sicredi (agency, post, assignor code, number): the 8-digit number (year,
// generator byte, sequence) and the modulus-11 digit over agency (4), post (2),
// assignor (5) and number.
QVariant numeroSicredi(Connection&, const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(3), n))
        return {};
    const QString z = zeros(n, 8);
    return z + digitoModulo11(zeros(digitsOnly(toText(args.value(0))), 4) + zeros(digitsOnly(toText(args.value(1))), 2)
                              + zeros(digitsOnly(toText(args.value(2))), 5) + z);
}

// Sicoob (agency, client code with its digit, number): the 7-digit number and
// the digit of the constant 3197 over agency (4), client (10) and number;
// remainders 0 and 1 give 0.
QVariant numeroSicoob(Connection&, const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(2), n))
        return {};
    const QString z = zeros(n, 7);
    const QString base = zeros(digitsOnly(toText(args.value(0))), 4) + zeros(digitsOnly(toText(args.value(1))), 10) + z;
    static const int kPesos[] = {3, 1, 9, 7};
    int sum = 0;
    for (int i = 0; i < base.size(); ++i)
        sum += (base[i].unicode() - u'0') * kPesos[i % 4];
    const int r = sum % 11;
    return z + QString::number(r <= 1 ? 0 : 11 - r);
}

// BIC (agency, number): the number to 10 digits and the modulus-11 digit over
// agency (4) and number.
QVariant numeroBic(Connection&, const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(1), n))
        return {};
    const QString z = zeros(n, 10);
    return z + digitoModulo11(zeros(digitsOnly(toText(args.value(0))), 4) + z);
}

// Rural (company identification, last 7 characters of the number).
QVariant numeroRural(Connection&, const QVariantList& args)
{
    QString n;
    if (!numeroBanco(args.value(1), n))
        return {};
    const QString z = zeros(n, 7);
    return z + digitoModulo11(digitsOnly(toText(args.value(0))) + z);
}

// The bank's form of the assignor code: its digits.
QVariant formataCodigoCedente(Connection&, const QVariantList& args)
{
    return textResult(digitsOnly(toText(args.value(1))));
}

// The bank's form of the remittance date: DDMMYY.
QVariant formataDataRemessa(Connection&, const QVariantList& args)
{
    const QDateTime d = toDate(args.value(1));
    return d.isValid() ? QVariant(d.toString(QStringLiteral("ddMMyy"))) : QVariant();
}

// Partial reversals of a title's value: the host keeps none, so 0 for a title.
QVariant valorEstornoParcial(Connection&, const QVariantList& args)
{
    return isNull(args.value(0)) ? QVariant() : QVariant(0.0);
}

struct Funcao {
    const char* name;
    int nArgs;
    kel::db::HostFunction fn;
};

PackageRegistration remessa("TORVA_FIN remessa datasets", [](Connection& c) { registerRemessaFunctions(c); });

const char* const kIndices = R"SQL(
CREATE INDEX TORVA_FIN.IX_INSTRUCAO_TITULO_REMESSA ON TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_REMESSA);
CREATE INDEX TORVA_FIN.IX_INSTRUCAO_TITULO_TITULO ON TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA);
CREATE INDEX TORVA_FIN.IX_RELAC_TITULO_RECEBER ON TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER);
CREATE INDEX TORVA_FIN.IX_AGENCIA_BANCO ON TORVA_FIN.AGENCIA (CODIGO_BANCO);
)SQL";

SchemaRegistration indices(90, "TORVA_FIN remessa indexes", [](Connection& c) { createRemessaIndexes(c); });

} // namespace

void registerRemessaFunctions(Connection& c)
{
    const auto carteira = [](Connection&, const QVariantList& args) { return carteiraNumero(args); };
    const Funcao funcoes[] = {
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRADESCO", 2, carteira},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_QI_QUATA", 2, carteira},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_UY3", 2, carteira},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_FINAXIS", 2, carteira},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BRASIL", 2, numeroBrasil},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BANCO_CEF", 3, numeroCaixa},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_ITAU", 4, numeroItau},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_SICREDI", 4, numeroSicredi},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_SICOOB", 3, numeroSicoob},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_INDUSTRIAL", 3, agenciaCarteiraNumero},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_ABC_BRASIL", 3, agenciaCarteiraNumero},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_ORIGINAL", 3, agenciaCarteiraNumero},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_FIBRA", 3, agenciaCarteiraNumero},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_PINE", 3, agenciaCarteiraNumero},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BICBANCO", 2, numeroBic},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_RURAL", 2, numeroRural},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_VOITER", 1, numeroComDigito(11, 7)},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_UNIBANCO", 1, numeroComDigito(14, 9)},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_SAFRA", 1, numeroComDigito(8, 9)},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_CITIBANK", 1, numeroComDigito(11, 9)},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_SANTANDER", 1, numeroComDigito(12, 9)},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_HSBC", 1, numeroComDigito(10, 7)},
        {"TORVA_FIN.PKG_REMESSA.NUMERO_TITULO_BANESTES", 1, numeroComDigito(8, 9)},
        {"TORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE", 2, formataCodigoCedente},
        {"TORVA_FIN.PKG_REMESSA.FORMATA_DATA_REMESSA", 2, formataDataRemessa},
        {"TORVA_FIN.PKG_REMESSA.VALOR_ESTORNO_PARCIAL", 1, valorEstornoParcial},
    };
    for (const Funcao& f : funcoes) {
        const QString name = QString::fromLatin1(f.name);
        if (!c.hasFunction(name))
            c.registerFunction(name, f.nArgs, f.fn);
    }
}

void createRemessaIndexes(Connection& c)
{
    execScript(c, kIndices);
}

} // namespace hostdb
