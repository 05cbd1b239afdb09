#include "host/Library.h"
#include "core/GlobalLibrary.h"
#include "core/Rotinas.h"
#include "core/Settings.h"
#include "host/ConnectionText.h"
#include "hostdb/HostDb.h"
#include "platform/text/Format.h"
#include "platform/ui/Idioma.h"
#include "ui/search/TF_PesquisaGlobal7.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include <QApplication>
#include <QFileInfo>
#include <QTranslator>

namespace kel::host {

namespace {

// A QApplication keeps references to its argc and argv for its whole life.
int g_argc = 1;
char g_arg0[] = "kelmoran";
char* g_argv[] = {g_arg0, nullptr};

QString refused(const char* exportName, const QString& why)
{
    return QString::fromUtf8(exportName) + QStringLiteral(": ") + why;
}

} // namespace

Library& Library::process()
{
    // Never destroyed: a host that unloads without LibExit leaves the
    // holder to the application object, which the process end takes away.
    static Library* library = new Library;
    return *library;
}

Library::Library() = default;

Library::~Library()
{
    if (m_state == State::Loaded)
        exit();
}

void Library::requireNotEnded(const char* exportName) const
{
    if (m_state == State::Ended)
        throw HostError(refused(exportName, QStringLiteral("a biblioteca já foi encerrada por LibExit.")));
}

void Library::start(const char* exportName)
{
    requireNotEnded(exportName);
    if (m_state == State::Loaded)
        return;
    if (Global_Library)
        throw HostError(refused(exportName, QStringLiteral("a biblioteca já foi iniciada por outra instância.")));

    // The library's windows need an application object; a host without one
    // gets the library's own, freed again by LibExit.
    if (!QCoreApplication::instance())
        m_ownApplication = new QApplication(g_argc, g_argv);
    // Qt's own texts (file dialogs, calendar, context menus) in the
    // operator's language, unless the host already chose their language.
    m_qtTranslation = kel::ui::instalaTraducaoQt();
    // The embedded database stands in for the host's server: its packages
    // and its login check must be in place before anything connects.
    hostdb::installServer();

    // The holder exists before anything that binds a dataset to its
    // connection; it does not connect.
    Global_Library = new TGlobal_Library(QCoreApplication::instance());
    // The generic search dialog, after the holder whose connection it uses
    // (freed in exit() before it). A widget cannot be owned by the
    // application object, so the library frees it itself.
    F_PesquisaGlobal7 = new TF_PesquisaGlobal7();

    kel::text::mutableSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    m_state = State::Loaded;
}

bool Library::connected() const
{
    return m_state == State::Loaded && Global_Library && Global_Library->DBXConnection.Connected();
}

void Library::requireConnected(const char* exportName)
{
    start(exportName);
    if (!connected())
        throw HostError(refused(exportName,
            QStringLiteral("a biblioteca não está conectada ao banco de dados (DBSyncXE não foi chamada ou falhou).")));
}

void Library::dbSync(const QString& connectionText)
{
    start("DBSyncXE");
    if (connected())
        throw HostError(refused("DBSyncXE", QStringLiteral("a sessão já está conectada.")));

    const ConnectionText text(connectionText);
    const QString server = text.value(QStringLiteral("SERVER NAME"));
    if (server.isEmpty())
        throw HostError(refused("DBSyncXE",
            QStringLiteral("o texto de conexão não informa \"SERVER NAME\" (o arquivo do banco de dados).")));

    // The installation's settings file (with the role password) sits beside
    // the database.
    kel::core::setSettingsDir(QFileInfo(server).absolutePath());
    kel::db::Connection& c = Global_Library->DBXConnection;
    c.Database = server;
    c.UserName = text.value(QStringLiteral("USER NAME"));
    c.Password = text.value(QStringLiteral("PASSWORD"));
    c.setParam(QStringLiteral("DEFAULT COMPANY"), text.value(QStringLiteral("DEFAULT COMPANY")));
    try {
        c.Open();   // runs the holder's after-connect steps
    } catch (...) {
        // Nothing stays half-connected: a failing step leaves the session closed.
        if (c.Connected())
            c.Close();
        throw;
    }
}

void Library::setEmpresa(double company)
{
    requireConnected("SetEmpresa");
    kel::core::DefineEmpresaSessao(Global_Library->DBXConnection, company);
}

void Library::exit()
{
    requireNotEnded("LibExit");
    m_state = State::Ended;
    // A remittance list window left open (modeless) goes before the
    // connection its datasets read.
    delete F_ArquivoRemessa;
    delete F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    TGlobal_Library* holder = Global_Library;
    Global_Library = nullptr;
    delete holder;   // closes and frees the connection
    m_qtTranslation.reset();   // leaves the application's translators
    delete m_ownApplication;
    m_ownApplication = nullptr;
}

} // namespace kel::host
