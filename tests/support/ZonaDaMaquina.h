#pragma once
// The machine's time zone (TZ) set for a test, and given back as it was.
#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

// The machine's zone for the life of the guard.
class ZonaDaMaquina {
public:
    ZonaDaMaquina() : m_tinha(qEnvironmentVariableIsSet("TZ")), m_antes(qgetenv("TZ")) {}
    ~ZonaDaMaquina()
    {
        if (m_tinha)
            qputenv("TZ", m_antes);
        else
            qunsetenv("TZ");
    }
    ZonaDaMaquina(const ZonaDaMaquina&) = delete;
    ZonaDaMaquina& operator=(const ZonaDaMaquina&) = delete;
    void poe(const char* zona) { qputenv("TZ", zona); }

private:
    bool m_tinha;
    QByteArray m_antes;
};

} // namespace testsupport
