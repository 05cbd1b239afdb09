/*
 * Sets up and drives the demo environment: process memory figures, a connected library over a
 * fresh database file, and scripted answers to windows. conectaDemo has to run before
 * novaRemessaNaConta can show a window backed by data. A Roteiro holds the dialog service from its
 * construction until encerra, which novaRemessaNaConta itself calls at the end.
 */
#include "bench/BenchDemo.h"
#include "core/GlobalLibrary.h"
#include "host/Library.h"
#include "hostdb/HostDb.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include <QLineEdit>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace bench {

long long memoriaKB(const char* campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The label needs its colon: "VmRSS:  1234 kB" leaves "1234 kB" once cut and trimmed, then
    // 1234.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo))
            return l.mid(qstrlen(campo)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// `dir` must outlive the connection, as QTemporaryDir removes its files when destroyed.
kel::db::Connection& conectaDemo(const QTemporaryDir& dir, kel::host::Library& library)
{
    const QString banco = dir.filePath(QStringLiteral("kelmoran_demo.db"));
    hostdb::createDemoDatabase(banco);
    qputenv("KELMORAN_ROLE_PASSWORD", hostdb::demoRolePassword().toLatin1());
    library.start("bench");
    library.dbSync(QStringLiteral("SERVER NAME=") + banco
                   + QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
    return Global_Library->DBXConnection;
}

Roteiro::Roteiro() : m_dialogos(std::make_shared<kel::ui::ScriptedDialogs>())
{
    m_dialogos->onUnexpected = [](const QString& o) { std::fprintf(stderr, "diálogo inesperado: %s\n", o.toUtf8().constData()); };
    kel::ui::setDialogService(m_dialogos);
}

Roteiro::~Roteiro()
{
    encerra();
}

void Roteiro::encerra()
{
    // A second call, such as the destructor's after an explicit encerra, must not replace a
    // service installed since.
    if (m_encerrado)
        return;
    m_encerrado = true;
    kel::ui::setDialogService(kel::ui::makeQtDialogService());
}

void novaRemessaNaConta(Roteiro& roteiro, const QString& conta, std::function<int(QDialog&)> janelaDoNovo)
{
    roteiro->answerModal([&roteiro, conta, janelaDoNovo](QDialog& d) {
        auto& lista = static_cast<TF_ArquivoRemessa&>(d);
        lista.EDT_ContaCorrente->setText(conta);
        // setText moves no focus, so the exit handler is called by hand.
        lista.EDT_ContaCorrenteExit();
        // Registered before the click, which runs its slot before returning.
        roteiro->answerModal(janelaDoNovo);
        lista.B_Novo->click();
        return int(QDialog::Rejected);
    });
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    roteiro.encerra();
}

} // namespace bench
