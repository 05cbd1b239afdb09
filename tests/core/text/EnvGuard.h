#pragma once
#include "core/Settings.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <vector>

// Clears the named environment variables and the settings directory for a
// test and puts them back afterwards.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> names);
    ~EnvGuard();

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
    QString m_dir;
};
