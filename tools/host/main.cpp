// The host stand-in: loads the library as a host program does (dlopen), finds
// its exports with dlsym, hands it a connection text and opens its workbenches.
//
//   kelmoran_host --demo [dir] [--reset]
//       with a display, a small window standing in for the host's menu:
//       "Arquivo de Remessa" (Ex_F_ArquivoRemessa) and "Arquivo de Retorno"
//       (Ex_F_ArquivoRetorno), both modeless as a host opens them, and "Sair"
//       (LibExit); on the demo database in dir ("demo" by default), created
//       on first use. Without a display it says so and names the headless roads.
//       With the window, a stand-in of the boleto web service listens on
//       127.0.0.1 for that run, and the demo's web-service account 77777
//       sends its batches to it (standins/ServicoDeDemonstracao.h); Ctrl+C or
//       a TERM signal ends the session as "Sair" does.
//   kelmoran_host --demo [dir] --road [--reset]
//       no display needed: the main remittance job through the real windows
//       with scripted answers, on the demo database under dir/road (created
//       when missing, kept otherwise, so that the return road continues it)
//   kelmoran_host --demo [dir] --road-return FILE [--reset]
//       no display needed: FILE copied into the demo's return folder
//       (dir/road/retornos, where the processing renames it to ".BAK") and, on
//       that same database, imported and processed in a new return of the demo
//       Bradesco account through the real windows; prints the log's counters
//       and the postings; exits 1 unless the return was processed
//   --reset gives a fresh demo database (refused while another run uses it);
//       a road's reset empties its folders too (dir/road/remessas and
//       dir/road/retornos); with the window, the roads' database and those
//       folders go too (the next road makes a fresh one).
//   kelmoran_host --check
//       connect, switch the company and end in a fresh temporary directory,
//       checking every step; exit code 0 when all hold
//
// Runs on one demo folder share its database: each holds a shared lock on
// the folder's lock file for its whole session; the database is created, or
// reset, only under the exclusive lock, so that no run ever replaces a
// database another one has open.
//
// The library's exports let failures out as C++ exceptions (see
// src/host/Exports.h); every call here is made inside try/catch.
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "standins/ServicoDeDemonstracao.h"

#ifndef KELMORAN_LIB_PATH
#error "KELMORAN_LIB_PATH must name the library to load"
#endif
#ifndef KELMORAN_SOURCE_DIR
#error "KELMORAN_SOURCE_DIR must name the source tree (for the sample return's path)"
#endif

namespace {

using DBSyncXE_t = void (*)(void*, void*, const char*);
using SetEmpresa_t = void (*)(double);
using LibExit_t = void (*)();
using EmpresaAtual_t = int32_t (*)();
using CreateDemo_t = void (*)(const char*, const char*);
using Janela_t = void (*)(void*, bool);
using Roteiro_t = void (*)(const char*, void (*)(const char*));

struct Exports {
    DBSyncXE_t DBSyncXE = nullptr;
    SetEmpresa_t SetEmpresa = nullptr;
    LibExit_t LibExit = nullptr;
    EmpresaAtual_t EmpresaAtual = nullptr;
    CreateDemo_t CreateDemoDatabase = nullptr;
    Janela_t ArquivoRemessa = nullptr;
    Janela_t ArquivoRetorno = nullptr;
    Roteiro_t RoteiroRemessa = nullptr;
    Roteiro_t RoteiroRetorno = nullptr;
};

// The sample Bradesco return shipped with the demo: it answers the road's
// remittance, every title liquidated.
const char* const kAmostraRetorno = KELMORAN_SOURCE_DIR "/hostdb/demo/CB1612001.RET";

class Failure : public std::exception {
public:
    explicit Failure(std::string m) : m_message(std::move(m)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// A library message as one line of the terminal: the library breaks the
// lines of its boxes with CR, which on a terminal would write the next line
// over the first.
std::string umaLinha(const char* texto)
{
    QString t = QString::fromUtf8(texto);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u' ');
    return t.toStdString();
}

// Calls one export; its exception becomes a Failure naming the export.
void call(const char* name, const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        throw Failure(std::string(name) + " falhou: " + umaLinha(e.what()));
    } catch (...) {
        throw Failure(std::string(name) + " falhou com um erro desconhecido");
    }
}

void* symbol(void* library, const char* name)
{
    void* p = dlsym(library, name);
    if (!p)
        throw Failure(std::string("a biblioteca não exporta ") + name);
    return p;
}

Exports load()
{
    void* library = dlopen(KELMORAN_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw Failure(std::string("não foi possível carregar a biblioteca: ") + dlerror());
    Exports e;
    e.DBSyncXE = reinterpret_cast<DBSyncXE_t>(symbol(library, "DBSyncXE"));
    e.SetEmpresa = reinterpret_cast<SetEmpresa_t>(symbol(library, "SetEmpresa"));
    e.LibExit = reinterpret_cast<LibExit_t>(symbol(library, "LibExit"));
    e.EmpresaAtual = reinterpret_cast<EmpresaAtual_t>(symbol(library, "KelmoranEmpresaAtual"));
    e.CreateDemoDatabase = reinterpret_cast<CreateDemo_t>(symbol(library, "KelmoranCreateDemoDatabase"));
    e.ArquivoRemessa = reinterpret_cast<Janela_t>(symbol(library, "Ex_F_ArquivoRemessa"));
    e.ArquivoRetorno = reinterpret_cast<Janela_t>(symbol(library, "Ex_F_ArquivoRetorno"));
    e.RoteiroRemessa = reinterpret_cast<Roteiro_t>(symbol(library, "KelmoranDemoRoadRemessa"));
    e.RoteiroRetorno = reinterpret_cast<Roteiro_t>(symbol(library, "KelmoranDemoRoadRetorno"));
    // The library is never unloaded: its windows live until the process ends.
    return e;
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void sayLine(const char* line)
{
    say(QString::fromUtf8(line));
}

// Qt's notes about the platform (the runtime folder it picked, window hints
// the offscreen platform ignores) say nothing to the operator.
QtMessageHandler g_handlerAnterior = nullptr;

void filtraMensagens(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths:"))
        || message == QLatin1String("This plugin does not support propagateSizeHints()")
        || qstrcmp(context.category, "qt.core.qstandardpaths") == 0)
        return;
    if (g_handlerAnterior)
        g_handlerAnterior(type, context, message);
}

int32_t currentCompany(const Exports& e)
{
    int32_t company = 0;
    call("KelmoranEmpresaAtual", [&] { company = e.EmpresaAtual(); });
    return company;
}

void expectCompany(const Exports& e, int32_t expected, bool check)
{
    const int32_t company = currentCompany(e);
    say(QStringLiteral("Empresa atual: %1").arg(company));
    if (check && company != expected)
        throw Failure("a empresa atual é " + std::to_string(company) + ", esperada " + std::to_string(expected));
}

enum class Mode { Check, Window, Road, RoadReturn };

struct Options {
    Mode mode = Mode::Window;
    QString dir = QStringLiteral("demo");   // as typed
    bool reset = false;
    QString returnFile;
    QString program;   // argv[0] as typed
};

bool hasDisplay()
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// A path as the operator would type it from the current folder.
QString comoDigitar(const QString& path)
{
    const QString relativo = QDir::current().relativeFilePath(path);
    return relativo.startsWith(QLatin1String("..")) ? QDir::cleanPath(path) : relativo;
}

// --- The demo folder's lock -----------------------------------------------------------

// The lock file of a demo folder, held (shared) for the whole session.
class DemoLock {
public:
    explicit DemoLock(const QString& dir)
    {
        const QByteArray name = QFile::encodeName(QDir(dir).absoluteFilePath(QStringLiteral("kelmoran_demo.lock")));
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            throw Failure("não foi possível abrir o arquivo de trava " + name.toStdString() + ": " + std::strerror(errno));
    }
    ~DemoLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);   // releases the lock
    }
    DemoLock(const DemoLock&) = delete;
    DemoLock& operator=(const DemoLock&) = delete;

    void shared() { lock(LOCK_SH); }
    void exclusive() { lock(LOCK_EX); }
    bool tryExclusive()
    {
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno == EWOULDBLOCK)
                return false;
            if (errno != EINTR)
                throw Failure(std::string("não foi possível travar a pasta de demonstração: ") + std::strerror(errno));
        }
    }
    void unlock() { ::flock(m_fd, LOCK_UN); }

private:
    void lock(int how)
    {
        while (::flock(m_fd, how) != 0)
            if (errno != EINTR)
                throw Failure(std::string("não foi possível travar a pasta de demonstração: ") + std::strerror(errno));
    }

    int m_fd = -1;
};

// Creates the demo database and its settings file through the library.
void createDemo(const Exports& e, const QString& database, const QString& settings)
{
    call("KelmoranCreateDemoDatabase",
         [&] { e.CreateDemoDatabase(database.toUtf8().constData(), settings.toUtf8().constData()); });
    say(QStringLiteral("Banco de demonstração criado: ") + database);
    say(QStringLiteral("Configurações de demonstração gravadas: ") + settings);
}

// Deletes a demo database and its settings file (only under the folder's
// exclusive lock: nobody else has them open).
void apagaDemo(const QString& database, const QString& settings)
{
    for (const QString& f : {database, database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
                             database + QStringLiteral("-shm"), settings})
        if (QFileInfo::exists(f) && !QFile::remove(f))
            throw Failure("não foi possível apagar " + f.toStdString());
}

// The folders a headless road's session writes its remittances into and
// reads its returns from (a processed one renamed to ".BAK" there): they go
// with the road's database, or the next cycle would meet the last one's files.
QStringList pastasDoCaminho(const QString& roadDir)
{
    return {QDir(roadDir).absoluteFilePath(QStringLiteral("remessas")), QDir(roadDir).absoluteFilePath(QStringLiteral("retornos"))};
}

// Deletes those folders with their files (only under the folder's exclusive lock).
void apagaPastas(const QStringList& pastas)
{
    for (const QString& p : pastas)
        if (QFileInfo(p).isDir() && !QDir(p).removeRecursively())
            throw Failure("não foi possível apagar a pasta " + p.toStdString());
}

Failure emUso(const QString& database)
{
    return Failure("o banco de demonstração " + database.toStdString()
                   + " está em uso por outra execução do kelmoran_host; encerre-a e tente --reset de novo");
}

// Leaves the session holding the shared lock on a demo database that exists:
// made when missing (one run makes it, the others wait for it), or afresh
// with reset (only while no other run uses the folder). The reset also
// deletes `pastas`, the session's own folders of files (a road's remittances
// and returns). A reset of the windows' folder also deletes the headless
// roads' database and folders in roadDir (when given), refused while a road
// runs there, so that the next road starts afresh too; nothing is deleted
// when either is in use.
void prepareDemo(const Exports& e, DemoLock& lock, const QString& database, const QString& settings, bool reset,
                 const QStringList& pastas, const QString& roadDir = QString())
{
    if (reset) {
        if (!lock.tryExclusive())
            throw emUso(database);
        std::unique_ptr<DemoLock> roadLock;
        const QString roadDatabase = QDir(roadDir).absoluteFilePath(QStringLiteral("kelmoran_demo.db"));
        if (!roadDir.isEmpty() && QFileInfo(roadDir).isDir()) {
            roadLock = std::make_unique<DemoLock>(roadDir);
            if (!roadLock->tryExclusive())
                throw emUso(roadDatabase);
        }
        apagaDemo(database, settings);
        apagaPastas(pastas);
        if (roadLock) {
            apagaDemo(roadDatabase, QDir(roadDir).absoluteFilePath(QStringLiteral("kelmoran.ini")));
            apagaPastas(pastasDoCaminho(roadDir));
            roadLock.reset();
            say(QStringLiteral("Banco de demonstração dos caminhos sem tela apagado (--reset), com as pastas remessas e "
                               "retornos: %1; o próximo --road cria outro.")
                    .arg(roadDatabase));
        }
        say(QStringLiteral("Banco de demonstração apagado (--reset)."));
        createDemo(e, database, settings);
        lock.unlock();
        lock.shared();
        return;
    }
    for (;;) {
        lock.shared();   // waits while another run is creating it
        if (QFileInfo::exists(database))
            return;
        lock.unlock();
        if (lock.tryExclusive()) {
            if (!QFileInfo::exists(database))
                createDemo(e, database, settings);
            lock.unlock();
            continue;   // and take the shared lock for the session
        }
        QThread::msleep(50);
    }
}

// --- The host window --------------------------------------------------------------------

// The host's menu, standing in for the back-office program that opens the
// library's workbenches: each item calls its export as a host does.
class HostWindow : public QMainWindow {
public:
    HostWindow(const Exports& e, const QString& database) : m_e(e)
    {
        setWindowTitle(QStringLiteral("Kelmoran — Host de demonstração"));
        auto* remessa = new QAction(QStringLiteral("Arquivo de &Remessa"), this);
        remessa->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        auto* retorno = new QAction(QStringLiteral("Arquivo de Re&torno"), this);
        retorno->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
        auto* sair = new QAction(QStringLiteral("&Sair"), this);
        sair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QMenu* menu = menuBar()->addMenu(QStringLiteral("&Cobrança"));
        menu->addAction(remessa);
        menu->addAction(retorno);
        menu->addSeparator();
        menu->addAction(sair);

        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        auto* rotulo = new QLabel(QStringLiteral("Banco de demonstração:\n%1").arg(QDir::toNativeSeparators(database)), central);
        rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(rotulo);
        const auto botao = [&](const QString& texto, QAction* acao) {
            auto* b = new QPushButton(texto, central);
            b->setMinimumHeight(36);
            b->setAutoDefault(true);
            connect(b, &QPushButton::clicked, acao, &QAction::trigger);
            layout->addWidget(b);
            return b;
        };
        QPushButton* primeiro = botao(QStringLiteral("Arquivo de &Remessa"), remessa);
        botao(QStringLiteral("Arquivo de Re&torno"), retorno);
        botao(QStringLiteral("&Sair"), sair);
        layout->addStretch();
        setCentralWidget(central);
        primeiro->setFocus();
        resize(380, 240);

        connect(remessa, &QAction::triggered, this, [this] { abre("Ex_F_ArquivoRemessa", m_e.ArquivoRemessa); });
        connect(retorno, &QAction::triggered, this, [this] { abre("Ex_F_ArquivoRetorno", m_e.ArquivoRetorno); });
        connect(sair, &QAction::triggered, this, &QWidget::close);
    }

    bool ended() const { return m_ended; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (m_ended) {
            event->accept();
            return;
        }
        // The library's windows close first (each may refuse, as a window
        // with unsaved work does); then LibExit.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && !w->close()) {
                event->ignore();
                return;
            }
        try {
            call("LibExit", [&] { m_e.LibExit(); });
            say(QStringLiteral("LibExit concluída"));
        } catch (const std::exception& x) {
            QMessageBox::critical(this, windowTitle(), QString::fromUtf8(x.what()));
        }
        m_ended = true;
        event->accept();
        QApplication::quit();
    }

private:
    void abre(const char* exportacao, Janela_t janela)
    {
        try {
            call(exportacao, [&] { janela(nullptr, false); });
        } catch (const std::exception& x) {
            QMessageBox::critical(this, windowTitle(), QString::fromUtf8(x.what()));
        }
    }

    const Exports& m_e;
    bool m_ended = false;
};

// An end asked from the terminal (Ctrl+C, a TERM signal) ends the window's
// session as "Sair" does: the library's windows close, LibExit runs, and
// what the run set up for itself goes with it. The signal only writes a byte;
// the window closes in the event loop.
int g_sinal[2] = {-1, -1};

void aoSinal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_sinal[1], &c, 1);
}

void fechaNoSinal(QWidget& janela)
{
    if (::pipe2(g_sinal, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* aviso = new QSocketNotifier(g_sinal[0], QSocketNotifier::Read, &janela);
    QObject::connect(aviso, &QSocketNotifier::activated, &janela, [&janela] {
        char c;
        while (::read(g_sinal[0], &c, 1) > 0) {
        }
        janela.close();
    });
    struct sigaction sa {};
    sa.sa_handler = aoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

// --- One session ------------------------------------------------------------------------

// One session on the demo database in dir.
int session(const QString& dir, const Options& o)
{
    const Mode mode = o.mode;
    const bool check = mode == Mode::Check;
    if (!QDir().mkpath(dir))
        throw Failure("não foi possível criar a pasta " + dir.toStdString());
    const QString database = QDir(dir).absoluteFilePath(QStringLiteral("kelmoran_demo.db"));
    const QString settings = QDir(dir).absoluteFilePath(QStringLiteral("kelmoran.ini"));
    // The connection text is Windows-1252; a path it cannot carry is refused here.
    const QByteArray encodedDatabase = database.toLatin1();
    if (QString::fromLatin1(encodedDatabase) != database)
        throw Failure("o caminho do banco de dados tem caracteres fora de Windows-1252: " + database.toStdString());

    // The return road reads its file before anything changes.
    if (mode == Mode::RoadReturn && !QFileInfo(o.returnFile).isFile())
        throw Failure("arquivo de retorno não encontrado: " + o.returnFile.toStdString());

    const Exports e = load();
    DemoLock lock(dir);
    // The windows' folder holds the roads' folder: a fresh demo is fresh for both.
    // A road's session has its files' folders beside its database.
    prepareDemo(e, lock, database, settings, o.reset, mode == Mode::Window ? QStringList() : pastasDoCaminho(dir),
                mode == Mode::Window ? QDir(dir).absoluteFilePath(QStringLiteral("road")) : QString());

    const QByteArray text = "SERVER NAME=" + encodedDatabase + "\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1";
    call("DBSyncXE", [&] { e.DBSyncXE(nullptr, nullptr, text.constData()); });
    say(QStringLiteral("Conectado a ") + database);
    expectCompany(e, 1, check);

    if (mode == Mode::Window) {
        if (hasDisplay()) {
            // The demo's web-service account talks to a stand-in of the
            // service for this run only.
            kel::plugboleto::ServicoDeDemonstracao servico;
            if (servico.ativo())
                say(QStringLiteral("PlugBoleto de demonstração (conta 77777) em %1, só nesta execução.").arg(servico.endereco()));
            else
                say(QStringLiteral("PlugBoleto de demonstração não iniciado: ") + servico.motivo());
            HostWindow janela(e, database);
            fechaNoSinal(janela);
            janela.show();
            say(QStringLiteral("Janela do host aberta: Arquivo de Remessa, Arquivo de Retorno, Sair."));
            QApplication::exec();
            if (!janela.ended()) {
                call("LibExit", [&] { e.LibExit(); });
                say(QStringLiteral("LibExit concluída"));
            }
            return 0;
        }
        const QString programa = o.program;
        const QString pasta = o.dir;
        say(QStringLiteral("Sem tela: as janelas não podem ser abertas aqui."));
        say(QStringLiteral("Para gerar a remessa sem tela:"));
        say(QStringLiteral("    %1 --demo %2 --road").arg(programa, pasta));
        say(QStringLiteral("Para importar e processar depois o retorno de exemplo que responde a ela:"));
        say(QStringLiteral("    %1 --demo %2 --road-return %3")
                .arg(programa, pasta, comoDigitar(QString::fromUtf8(kAmostraRetorno))));
    } else if (mode == Mode::Road) {
        const QString output = QDir(dir).absoluteFilePath(QStringLiteral("remessas"));
        call("KelmoranDemoRoadRemessa", [&] { e.RoteiroRemessa(output.toUtf8().constData(), sayLine); });
    } else if (mode == Mode::RoadReturn) {
        // The bank's file goes into the return folder, as an operator saves
        // it there; the processing renames that copy, never the given file.
        const QString retornos = QDir(dir).absoluteFilePath(QStringLiteral("retornos"));
        const QString copia = QDir(retornos).absoluteFilePath(QFileInfo(o.returnFile).fileName());
        if (!QDir().mkpath(retornos) || (QFileInfo::exists(copia) && !QFile::remove(copia))
            || !QFile::copy(o.returnFile, copia))
            throw Failure("não foi possível copiar " + o.returnFile.toStdString() + " para " + retornos.toStdString());
        say(QStringLiteral("Arquivo de retorno copiado para ") + copia);
        try {
            call("KelmoranDemoRoadRetorno", [&] { e.RoteiroRetorno(copia.toUtf8().constData(), sayLine); });
        } catch (...) {
            // The session ends as a completed one does; the failure decides
            // the exit status.
            call("LibExit", [&] { e.LibExit(); });
            say(QStringLiteral("LibExit concluída"));
            throw;
        }
    }
    if (mode != Mode::Check) {
        call("LibExit", [&] { e.LibExit(); });
        say(QStringLiteral("LibExit concluída"));
        return 0;
    }

    call("SetEmpresa", [&] { e.SetEmpresa(2); });
    say(QStringLiteral("SetEmpresa(2) concluída"));
    expectCompany(e, 2, check);

    call("LibExit", [&] { e.LibExit(); });
    say(QStringLiteral("LibExit concluída"));

    bool refused = false;
    try {
        e.SetEmpresa(1);
    } catch (const std::exception& x) {
        refused = true;
        say(QStringLiteral("SetEmpresa após LibExit recusada: ") + QString::fromStdString(umaLinha(x.what())));
    }
    if (!refused)
        throw Failure("SetEmpresa após LibExit não foi recusada");
    say(QStringLiteral("Verificação concluída: tudo certo."));
    return 0;
}

int usage()
{
    std::fprintf(stderr,
                 "uso: kelmoran_host --demo [pasta] [--reset]\n"
                 "         abre a janela do host (Arquivo de Remessa, Arquivo de Retorno, Sair) no banco de\n"
                 "         demonstração da pasta (\"demo\" se omitida), criado na primeira vez\n"
                 "     kelmoran_host --demo [pasta] --road [--reset]\n"
                 "         o caminho principal da remessa sem tela, com respostas roteirizadas, no banco de\n"
                 "         demonstração em pasta/road (criado se faltar, mantido nas outras vezes)\n"
                 "     kelmoran_host --demo [pasta] --road-return ARQUIVO [--reset]\n"
                 "         copia ARQUIVO para pasta/road/retornos e o importa e processa num retorno novo da\n"
                 "         conta Bradesco de demonstração, no mesmo banco de pasta/road; sai com 1 se o\n"
                 "         retorno não foi processado\n"
                 "     --reset apaga e cria de novo o banco de demonstração (recusado enquanto outra execução o usa);\n"
                 "         nos caminhos sem tela, apaga também pasta/road/remessas e pasta/road/retornos; com a janela,\n"
                 "         apaga também o banco e essas pastas de pasta/road (o próximo --road cria outro)\n"
                 "     kelmoran_host --check\n"
                 "         conecta, troca a empresa e encerra numa pasta temporária, verificando cada passo\n");
    return 2;
}

// Reads the options; false when they make no sense.
bool parse(const QStringList& args, Options& o)
{
    if (args.size() == 2 && args[1] == QLatin1String("--check")) {
        o.mode = Mode::Check;
        return true;
    }
    if (args.size() < 2 || args[1] != QLatin1String("--demo"))
        return false;
    bool pasta = false;
    bool caminho = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--reset")) {
            o.reset = true;
        } else if (a == QLatin1String("--road") && !caminho) {
            o.mode = Mode::Road;
            caminho = true;
        } else if (a == QLatin1String("--road-return") && !caminho && i + 1 < args.size()) {
            o.mode = Mode::RoadReturn;
            o.returnFile = QFileInfo(args[++i]).absoluteFilePath();
            caminho = true;
        } else if (!a.startsWith(QLatin1String("--")) && !pasta && !caminho) {
            o.dir = a;
            pasta = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Options o;
    o.program = args.value(0);
    if (!parse(args, o))
        return usage();

    // The roads and the check show nothing: Qt's offscreen platform serves
    // them, and the window without a display.
    const bool semTela = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
                         && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (semTela || o.mode != Mode::Window)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_handlerAnterior = qInstallMessageHandler(filtraMensagens);
    // The host's application object; the library uses it.
    QApplication app(argc, argv);
    try {
        if (o.mode == Mode::Check) {
            QTemporaryDir dir;
            if (!dir.isValid())
                throw Failure("não foi possível criar uma pasta temporária");
            return session(dir.path(), o);
        }
        if (o.mode == Mode::Window)
            return session(o.dir, o);
        return session(QDir(o.dir).filePath(QStringLiteral("road")), o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelmoran_host: %s\n", e.what());
        return 1;
    }
}
