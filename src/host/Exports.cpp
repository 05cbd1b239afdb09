#include "host/Exports.h"
#include "core/Rotinas.h"
#include "host/Library.h"
#include "hostdb/HostDb.h"
#include "platform/text/Cp1252.h"
#include <QFile>

using kel::host::HostError;
using kel::host::Library;

extern "C" {

void DBSyncXE(void*, void*, const char* connectionText)
{
    const QByteArray bytes = connectionText ? QByteArray(connectionText) : QByteArray();
    Library::process().dbSync(kel::text::decodeCp1252(bytes));
}

void SetEmpresa(double company)
{
    Library::process().setEmpresa(company);
}

void LibExit()
{
    Library::process().exit();
}

int32_t KelmoranEmpresaAtual()
{
    Library::process().requireConnected("KelmoranEmpresaAtual");
    return RetornaEmpresa().toInt();
}

void KelmoranCreateDemoDatabase(const char* databasePath)
{
    const QString path = databasePath ? QString::fromUtf8(databasePath) : QString();
    if (path.isEmpty())
        throw HostError(QStringLiteral("KelmoranCreateDemoDatabase: caminho do banco de dados não informado."));
    hostdb::installServer();
    hostdb::createDemoDatabase(path);
}

void KelmoranWriteDemoSettings(const char* settingsPath)
{
    const QString path = settingsPath ? QString::fromUtf8(settingsPath) : QString();
    if (path.isEmpty())
        throw HostError(QStringLiteral("KelmoranWriteDemoSettings: caminho do arquivo de configurações não informado."));
    QFile file(path);
    if (file.exists())
        throw HostError(QStringLiteral("KelmoranWriteDemoSettings: o arquivo já existe: ") + path);
    // The file holds a secret: only its owner may read it, from the first byte on.
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw HostError(QStringLiteral("KelmoranWriteDemoSettings: não foi possível criar ") + path
                        + QStringLiteral(": ") + file.errorString());
    const QByteArray text = QByteArray("[database]\nrole_password=") + hostdb::kDemoRolePassword + "\n";
    if (file.write(text) != text.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        file.remove();
        throw HostError(QStringLiteral("KelmoranWriteDemoSettings: não foi possível gravar ") + path
                        + QStringLiteral(": ") + why);
    }
}

} // extern "C"
