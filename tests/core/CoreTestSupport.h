#pragma once
// Helpers shared by the tests of the library's foundation and of its host
// exports.
#include "core/Settings.h"
#include "platform/db/Connection.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <exception>
#include <initializer_list>
#include <vector>

namespace coretest {

// Runs f and returns the message of the std::exception it raised ("" when none).
template <class F>
QString failureOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Writes a settings file that only its owner may read and write, as a file
// holding a secret must be; false when it cannot be written.
inline bool writePrivateFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    return f.write(text) == text.size();
}

// Opens c as another user's session on the same database file (the demo's
// login), as a second workstation would.
inline void openAsAnotherUser(kel::db::Connection& c, const QString& database)
{
    c.Database = database;
    c.UserName = QStringLiteral("KELMORAN");
    c.Password = QStringLiteral("demo");
    c.Open();
}

// Begins a transaction on c that holds the write lock (a write that changes
// nothing) until c commits or rolls back.
inline void holdWriteLock(kel::db::Connection& c)
{
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("DELETE FROM TORVA.CLAUSULA_IN WHERE CHAVE = -1"));
}

// Changes environment variables for the life of the guard and puts them back
// afterwards.
class EnvGuard {
public:
    // Sets name to value; a null value unsets it.
    EnvGuard(const char* name, const QByteArray& value)
    {
        save(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Unsets every name and clears the settings directory.
    explicit EnvGuard(std::initializer_list<const char*> names)
        : m_restoreDir(true), m_dir(kel::core::settingsDir())
    {
        for (const char* n : names) {
            save(n);
            qunsetenv(n);
        }
        kel::core::setSettingsDir(QString());
    }
    ~EnvGuard()
    {
        for (const auto& s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        if (m_restoreDir)
            kel::core::setSettingsDir(m_dir);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    void save(const char* name) { m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)}); }

    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
    bool m_restoreDir = false;
    QString m_dir;
};

} // namespace coretest
