/*
 * Gives the host its entry points under plain C names. The session calls go to the single Library
 * instance, with the connection text decoded from Windows-1252 first. The demo database call uses
 * no Library object: it takes UTF-8 paths and ties a settings file to a database through one
 * freshly drawn password.
 */
#include "host/Exports.h"
#include "core/Rotinas.h"
#include "host/Library.h"
#include "hostdb/HostDb.h"
#include "platform/text/Cp1252.h"
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using kel::host::HostError;
using kel::host::Library;

namespace {

// Writes the demo settings file. It holds a secret, so it is created
// readable by its owner only from its first byte on, and never over an
// existing file or through a link.
void writeDemoSettings(const QString& path, const QString& rolePassword)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Building the message may itself change errno, so the value is kept first.
        const int err = errno;
        if (err == EEXIST)
            throw HostError(QStringLiteral("KelmoranCreateDemoDatabase: o arquivo já existe: ") + path);
        throw HostError(QStringLiteral("KelmoranCreateDemoDatabase: não foi possível criar ") + path
                        + QStringLiteral(": ") + qt_error_string(err));
    }
    const QByteArray text = "[database]\nrole_password=" + rolePassword.toLatin1() + "\n";
    int err = 0;
    qsizetype done = 0;
    // One write may take only part of the text: of 60 bytes, a first call taking 20 leaves done at
    // 20 and the next sends the other 40. An interrupted call is repeated from the same offset.
    while (!err && done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n >= 0)
            done += n;
        else if (errno != EINTR)
            err = errno;
    }
    if (!err && ::fsync(fd) != 0)
        err = errno;
    // The descriptor is closed even after a failure, and the first error is the one reported.
    if (::close(fd) != 0 && !err)
        err = errno;
    // A half-written file would make the next attempt fail with EEXIST, so it is removed.
    if (err) {
        ::unlink(name.constData());
        throw HostError(QStringLiteral("KelmoranCreateDemoDatabase: não foi possível gravar ") + path
                        + QStringLiteral(": ") + qt_error_string(err));
    }
}

} // namespace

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

void KelmoranCreateDemoDatabase(const char* databasePath, const char* settingsPath)
{
    const QString path = databasePath ? QString::fromUtf8(databasePath) : QString();
    if (path.isEmpty())
        throw HostError(QStringLiteral("KelmoranCreateDemoDatabase: caminho do banco de dados não informado."));
    const QString settings = settingsPath ? QString::fromUtf8(settingsPath) : QString();
    if (settings.isEmpty())
        throw HostError(QStringLiteral("KelmoranCreateDemoDatabase: caminho do arquivo de configurações não informado."));
    const QString rolePassword = hostdb::newRolePassword();
    // Comes before the database work, so an existing settings file stops the call while nothing at
    // path has been touched.
    writeDemoSettings(settings, rolePassword);
    // From here the settings file is this call's own, so a failure removes it and the original
    // exception goes on to the host.
    try {
        hostdb::installServer();
        hostdb::createShowcaseDatabase(path, rolePassword);
    } catch (...) {
        ::unlink(QFile::encodeName(settings).constData());
        throw;
    }
}

} // extern "C"
