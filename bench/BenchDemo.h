#pragma once
#include "platform/ui/ScriptedDialogs.h"
#include <functional>
#include <memory>

class QTemporaryDir;

namespace kel::db {
class Connection;
}
namespace kel::host {
class Library;
}

// What the workbench benchmarks set up alike: the library started and
// connected, as a host does, to a fresh demo database, and the scripted
// dialogs that answer the windows.
namespace bench {

// A memory figure of this process from /proc/self/status, in KB ("VmRSS:"
// resident now, "VmHWM:" its peak); 0 where it cannot be read.
long long memoriaKB(const char* campo);

// Creates the demo database in `dir`, starts `library` and connects it to the
// database (company 1); the library's connection.
kel::db::Connection& conectaDemo(const QTemporaryDir& dir, kel::host::Library& library);

// Scripted dialogs installed for a run (a dialog the script does not expect is
// printed); the framework's dialogs come back when it goes.
class Roteiro {
public:
    Roteiro();
    ~Roteiro();
    // The framework's dialogs back before the run's end.
    void encerra();
    kel::ui::ScriptedDialogs* operator->() const { return m_dialogos.get(); }

private:
    std::shared_ptr<kel::ui::ScriptedDialogs> m_dialogos;
    bool m_encerrado = false;
};

// The remittance list window shown as the host's export shows it (modally),
// the account typed and left and New clicked; `janelaDoNovo` answers the
// window New opens. The framework's dialogs come back when the list closes.
void novaRemessaNaConta(Roteiro& roteiro, const QString& conta, std::function<int(QDialog&)> janelaDoNovo);

} // namespace bench
