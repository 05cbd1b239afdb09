// TORVA.PKG_TORVA (session company and rights), TORVA.SET_NLS_PARAMETERS,
// TORVA.PKG_RPL (replication mode) and TORVA.SO_NUMERO.
#include "hostdb/HostDb.h"
#include "hostdb/HostInternal.h"
#include "hostdb/Registry.h"

namespace hostdb {
namespace {

using kel::db::Connection;
using kel::db::DbError;
using namespace detail;

// SET_EMPRESA writes and GET_EMPRESA reads the company under this one key of the connection's
// session values, so both have to keep using it.
const QString kCompanyKey = QString::fromLatin1(kSessionCompany);

// Procedures are registered without an argument count, unlike the functions, so each one calls
// this before it touches its arguments.
void requireArgs(const QVariantList& args, int n, const char* name)
{
    if (args.size() != n)
        throw DbError(QStringLiteral("PLS-00306: número ou tipos de argumentos errados na chamada para '%1'")
                          .arg(QString::fromLatin1(name)));
}

// Company 0 stands for "no company" (a connection without a default company).
void setEmpresa(Connection& c, QVariantList& args)
{
    requireArgs(args, 1, "SET_EMPRESA");
    const double value = toNum(args[0]);
    // A company code is a whole number of at most nine digits.
    if (!std::isfinite(value) || std::fabs(value) >= 1e9 || value != std::trunc(value))
        throw DbError(QStringLiteral("ORA-20001: empresa inválida: %1").arg(value));
    // The range test comes before this cast because converting NaN, infinity or a huge double to
    // an integer is undefined. 12.5 is refused since its truncation is 12, while -5 gets through
    // and is left to the table lookup.
    const qint64 company = qint64(value);
    if (double(company) != value)
        throw DbError(QStringLiteral("ORA-20001: empresa inválida: %1").arg(value));
    if (company != 0) {
        const QVariant found = scalar(c, QStringLiteral("SELECT 1 FROM TORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1"), {company});
        if (found.isNull())
            throw DbError(QStringLiteral("ORA-20001: empresa inexistente: %1").arg(company));
    }
    // Reached only once the checks pass, so a refused company leaves the previous one in the
    // session.
    c.setSessionValue(kCompanyKey, company);
}

QVariant getEmpresa(Connection& c, const QVariantList&)
{
    const QVariant v = c.sessionValue(kCompanyKey);
    // A company that was not set reads as 0, just like one set to 0; callers cannot tell the two
    // apart.
    return v.isNull() ? QVariant(qint64(0)) : v;
}

// The session user's rights row; null when the user has none.
QVariant right(Connection& c, const char* column)
{
    // A bind variable cannot stand for a column name, so the name is spliced into the SQL and must
    // stay a constant from the code, as the three callers pass. The user name is bound, trimmed
    // and in upper case.
    return scalar(c, QStringLiteral("SELECT %1 FROM TORVA.DIREITO_USUARIO WHERE USUARIO = :1").arg(QLatin1String(column)),
                  {c.UserName.trimmed().toUpper()});
}

QVariant soNumero(Connection&, const QVariantList& args)
{
    return textResult(digitsOnly(toText(args.value(0))));
}

PackageRegistration torva("TORVA", [](Connection& c) {
    c.registerProcedure(QStringLiteral("TORVA.PKG_TORVA.SET_EMPRESA"), setEmpresa);
    c.registerFunction(QStringLiteral("TORVA.PKG_TORVA.GET_EMPRESA"), 0, getEmpresa);
    c.registerFunction(QStringLiteral("TORVA.PKG_TORVA.GET_NO_INSERT"), 0,
                       [](Connection& c, const QVariantList&) { return right(c, "NO_INSERT"); });
    c.registerFunction(QStringLiteral("TORVA.PKG_TORVA.GET_NO_UPDATE"), 0,
                       [](Connection& c, const QVariantList&) { return right(c, "NO_UPDATE"); });
    c.registerFunction(QStringLiteral("TORVA.PKG_TORVA.GET_NO_DELETE"), 0,
                       [](Connection& c, const QVariantList&) { return right(c, "NO_DELETE"); });
    c.registerProcedure(QStringLiteral("TORVA.SET_NLS_PARAMETERS"), [](Connection& c, QVariantList& args) {
        requireArgs(args, 0, "SET_NLS_PARAMETERS");
        c.setSessionValue(QString::fromLatin1(kSessionNls), true);
    });
    c.registerProcedure(QStringLiteral("TORVA.PKG_RPL.ENABLE_REPLICATION_MODE"), [](Connection& c, QVariantList& args) {
        requireArgs(args, 0, "ENABLE_REPLICATION_MODE");
        c.setSessionValue(QString::fromLatin1(kSessionReplication), true);
    });
    c.registerProcedure(QStringLiteral("TORVA.PKG_RPL.DISABLE_REPLICATION_MODE"), [](Connection& c, QVariantList& args) {
        requireArgs(args, 0, "DISABLE_REPLICATION_MODE");
        // Stores false instead of removing the value, so readers must test the value and not its
        // presence. The mode is not counted: one disable ends any number of enables.
        c.setSessionValue(QString::fromLatin1(kSessionReplication), false);
    });
    // Registered as pure because the result depends on the argument alone, while the getters above
    // depend on the session or on a table.
    c.registerPureFunction(QStringLiteral("TORVA.SO_NUMERO"), 1, soNumero);
});

} // namespace
} // namespace hostdb
