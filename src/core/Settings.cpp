/*
 * Finds installation settings by trying the caller's environment variable, the file named by
 * KELMORAN_SETTINGS and then the file in the settings directory. setting() drives the search and
 * lookInFile() scans one file, calling checkPrivate() only once a secret has been found in it.
 * Files are read anew at each lookup, so an edit takes effect without a restart. The directory is
 * the only state kept; it is guarded by a mutex and must be set before a lookup that relies on it.
 */
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace kel::core {

namespace {

// A static inside a function is created on first use, so the mutex and the directory text are
// ready even for calls made while other globals are being built.
QMutex& dirMutex()
{
    static QMutex m;
    return m;
}

QString& dirValue()
{
    static QString d;
    return d;
}

const char* const kSettingsFileVar = "KELMORAN_SETTINGS";
const char* const kFileName = "kelmoran.ini";

// A secret is refused from a file that another user may read or change, as
// tools that keep keys refuse a key file open to others.
void checkPrivate(const QString& path, const QString& group, const QString& key)
{
    struct stat st {};
    const QString shown = QDir::toNativeSeparators(path);
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        throw SettingsError(QStringLiteral("Não foi possível ler as permissões do arquivo de configuração \"%1\".").arg(shown));
    // Root is accepted as owner because it can read the file in any case. The effective user is
    // compared, since its rights are the ones used to open files.
    const bool othersOwn = st.st_uid != ::geteuid() && st.st_uid != 0;
    // Only read and write bits of group and others count: 0600 and 0711 pass, 0640 and 0644 are
    // refused. stat follows links, so the target's mode is judged.
    const mode_t open = st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    if (!othersOwn && !open)
        return;
    const QString why = othersOwn ? QStringLiteral("pertence a outro usuário")
                                  : QStringLiteral("outros usuários podem lê-lo ou alterá-lo (permissões %1)")
                                        .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'));
    throw UnsafeSettingsFile(QStringLiteral("O arquivo de configuração \"%1\" guarda um segredo ([%2] %3), mas %4: o segredo "
                                            "não foi usado. Deixe o arquivo só com o seu dono: chmod 600 \"%1\"%5.")
                            .arg(shown, group, key, why,
                                 othersOwn ? QStringLiteral(" (e chown para o usuário que roda o sistema)") : QString()));
}

std::optional<QString> lookInFile(const QString& path, const QString& group, const QString& key, Blanks blanks,
                                  Kind kind)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SettingsError(QStringLiteral("Não foi possível ler o arquivo de configuração \"%1\": %2")
                                .arg(QDir::toNativeSeparators(path), f.errorString()));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // Keys before the first group line belong to the empty group name.
    QString current;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
            continue;
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            current = t.mid(1, t.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (eq < 0 || current.compare(group, Qt::CaseInsensitive) != 0)
            continue;
        if (t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // Kept cuts from the raw line, Trimmed from the trimmed one: "k = ab " gives " ab " for
        // the first and "ab" for the second. Cutting at the first "=" leaves later ones in the
        // value.
        QString value = blanks == Blanks::Kept ? line.mid(line.indexOf(u'=') + 1) : t.mid(eq + 1).trimmed();
        // The length test keeps a value that is a single quote character from being taken as both
        // its opening and closing quote.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // Checked only on a match, so a file open to others can still serve plain settings. The
        // exception ends the whole search; no later source is tried.
        if (kind == Kind::Secret)
            checkPrivate(path, group, key);
        return value;
    }
    return std::nullopt;
}

QString sourcesText(const QString& group, const QString& key, const char* envVar)
{
    QStringList where;
    if (envVar)
        where << QStringLiteral("variável de ambiente %1").arg(QLatin1String(envVar));
    where << QStringLiteral("[%1] %2= no arquivo indicado em %3 ou em %4 na pasta de configuração")
                 .arg(group, key, QLatin1String(kSettingsFileVar), QLatin1String(kFileName));
    return where.join(QStringLiteral("; "));
}

} // namespace

void setSettingsDir(const QString& dir)
{
    QMutexLocker lock(&dirMutex());
    dirValue() = dir;
}

QString settingsDir()
{
    // Returns a copy made under the lock, so callers read files without holding it.
    QMutexLocker lock(&dirMutex());
    return dirValue();
}

std::optional<QString> setting(const QString& group, const QString& key, const char* envVar, Blanks blanks, Kind kind)
{
    // A variable's value is returned as it stands: blanks and kind affect files only.
    if (envVar && !qEnvironmentVariableIsEmpty(envVar))
        return qEnvironmentVariable(envVar);
    if (!qEnvironmentVariableIsEmpty(kSettingsFileVar)) {
        const QString path = qEnvironmentVariable(kSettingsFileVar);
        // A named file that does not exist is an error, not a reason to try the next source; one
        // that merely lacks the key lets the search go on.
        if (!QFileInfo(path).isFile())
            throw SettingsError(QStringLiteral("O arquivo de configuração \"%1\" indicado em %2 não existe.")
                                    .arg(QDir::toNativeSeparators(path), QLatin1String(kSettingsFileVar)));
        // Tests for presence, not content: a line "key=" gives an empty value and stops the search
        // here.
        if (auto v = lookInFile(path, group, key, blanks, kind))
            return v;
    }
    const QString dir = settingsDir();
    if (!dir.isEmpty()) {
        const QString path = QDir(dir).filePath(QLatin1String(kFileName));
        if (QFileInfo(path).isFile())
            return lookInFile(path, group, key, blanks, kind);
    }
    return std::nullopt;
}

QString requireSetting(const QString& group, const QString& key, const char* envVar, Blanks blanks, Kind kind)
{
    // An empty value counts as missing here, while setting() returns it.
    if (auto v = setting(group, key, envVar, blanks, kind); v && !v->isEmpty())
        return *v;
    throw SettingsError(QStringLiteral("Configuração da instalação não encontrada: %1.")
                            .arg(sourcesText(group, key, envVar)));
}

} // namespace kel::core
