#include "hostdb/Registry.h"
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace hostdb {
namespace {

// Function-local statics: the registrations run during the library's static
// initialisation, in whatever order the object files come.
std::vector<std::pair<QString, ServerPart>>& packages()
{
    static std::vector<std::pair<QString, ServerPart>> list;
    return list;
}

std::multimap<std::pair<int, QString>, ServerPart>& schemaParts()
{
    static std::multimap<std::pair<int, QString>, ServerPart> parts;
    return parts;
}

} // namespace

PackageRegistration::PackageRegistration(const char* name, ServerPart install)
{
    packages().emplace_back(QString::fromUtf8(name), std::move(install));
}

SchemaRegistration::SchemaRegistration(int order, const char* name, ServerPart create)
{
    schemaParts().emplace(std::make_pair(order, QString::fromUtf8(name)), std::move(create));
}

void installPackages(kel::db::Connection& c)
{
    for (auto& [name, install] : packages())
        install(c);
}

void createRegisteredSchema(kel::db::Connection& c)
{
    for (auto& [key, create] : schemaParts())
        create(c);
}

void execScript(kel::db::Connection& c, const char* script)
{
    const QString text = QString::fromUtf8(script);
    QString statement;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw;
        const int comment = line.indexOf(QLatin1String("--"));
        if (comment >= 0)
            line.truncate(comment);
        if (line.trimmed().isEmpty())
            continue;
        statement += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            statement = statement.trimmed();
            statement.chop(1);
            c.ExecSQL(statement);
            statement.clear();
        }
    }
    if (!statement.trimmed().isEmpty())
        c.ExecSQL(statement.trimmed());
}

} // namespace hostdb
