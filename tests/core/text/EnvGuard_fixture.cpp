/*
 * The constructor records each variable before unsetting it, and the destructor uses that record
 * to leave a formerly unset variable unset instead of empty.
 */
#include "EnvGuard.h"

EnvGuard::EnvGuard(std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        m_saved.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
        qunsetenv(n);
    }
    m_dir = kel::core::settingsDir();
    kel::core::setSettingsDir(QString());
}

EnvGuard::~EnvGuard()
{
    for (const auto& s : m_saved) {
        if (s.wasSet)
            qputenv(s.name, s.value);
        else
            qunsetenv(s.name);
    }
    kel::core::setSettingsDir(m_dir);
}
