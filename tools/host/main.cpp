// The host stand-in: loads the library as a host program does (dlopen),
// hands it a connection text and opens the remittance workbench.
//
//   kelmoran_host --demo [dir]          opens the remittance list window on the
//                                       demo database in dir ("demo" by default,
//                                       created on first use), as a host does
//                                       through Ex_F_ArquivoRemessa
//   kelmoran_host --demo [dir] --road   no display needed: the main remittance
//                                       job through the real windows with
//                                       scripted answers, on a fresh demo
//                                       database under dir/road
//   kelmoran_host --demo [dir] --road-return FILE
//                                       no display needed: on a fresh demo database
//                                       under dir/road, a return of the demo Bradesco
//                                       account, FILE imported and processed through
//                                       the real windows; prints the log's counters
//                                       and the postings
//   kelmoran_host --check               connect, switch the company and end in a
//                                       fresh temporary directory, checking every
//                                       step; exit code 0 when all hold
//
// The library's exports let failures out as C++ exceptions (see
// src/host/Exports.h); every call here is made inside try/catch.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <functional>
#include <string>

#ifndef KELMORAN_LIB_PATH
#error "KELMORAN_LIB_PATH must name the library to load"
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
    Roteiro_t RoteiroRemessa = nullptr;
    Roteiro_t RoteiroRetorno = nullptr;
};

// The return file of --road-return.
QString g_returnFile;

class Failure : public std::exception {
public:
    explicit Failure(std::string m) : m_message(std::move(m)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// Calls one export; its exception becomes a Failure naming the export.
void call(const char* name, const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        throw Failure(std::string(name) + " falhou: " + e.what());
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
    e.RoteiroRemessa = reinterpret_cast<Roteiro_t>(symbol(library, "KelmoranDemoRoadRemessa"));
    e.RoteiroRetorno = reinterpret_cast<Roteiro_t>(symbol(library, "KelmoranDemoRoadRetorno"));
    // The library is never unloaded: its windows and the application object
    // it may have created live until the process ends.
    return e;
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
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

bool hasDisplay()
{
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void sayLine(const char* line)
{
    say(QString::fromUtf8(line));
}

// One session on the demo database in dir.
void session(const QString& dir, Mode mode)
{
    const bool check = mode == Mode::Check;
    if (!QDir().mkpath(dir))
        throw Failure("não foi possível criar a pasta " + dir.toStdString());
    const QString database = QDir(dir).absoluteFilePath(QStringLiteral("kelmoran_demo.db"));
    const QString settings = QDir(dir).absoluteFilePath(QStringLiteral("kelmoran.ini"));
    // The connection text is Windows-1252; a path it cannot carry is refused here.
    const QByteArray encodedDatabase = database.toLatin1();
    if (QString::fromLatin1(encodedDatabase) != database)
        throw Failure("o caminho do banco de dados tem caracteres fora de Windows-1252: " + database.toStdString());

    const Exports e = load();
    // The road always starts from a fresh demo database.
    if (mode == Mode::Road || mode == Mode::RoadReturn) {
        QFile::remove(database);
        QFile::remove(settings);
    }
    // The database and the settings file holding its role password are made
    // together.
    if (!QFileInfo::exists(database)) {
        call("KelmoranCreateDemoDatabase",
             [&] { e.CreateDemoDatabase(database.toUtf8().constData(), settings.toUtf8().constData()); });
        say(QStringLiteral("Banco de demonstração criado: ") + database);
        say(QStringLiteral("Configurações de demonstração gravadas: ") + settings);
    }

    const QByteArray text = "SERVER NAME=" + encodedDatabase + "\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1";
    call("DBSyncXE", [&] { e.DBSyncXE(nullptr, nullptr, text.constData()); });
    say(QStringLiteral("Conectado a ") + database);
    expectCompany(e, 1, check);

    if (mode == Mode::Window) {
        if (hasDisplay()) {
            say(QStringLiteral("Abrindo a janela de remessas (Ex_F_ArquivoRemessa, modal)..."));
            call("Ex_F_ArquivoRemessa", [&] { e.ArquivoRemessa(nullptr, true); });
            say(QStringLiteral("Janela de remessas fechada."));
        } else {
            say(QStringLiteral("Sem tela: a janela de remessas não pode ser aberta aqui."));
            say(QStringLiteral("Para ver o caminho principal sem tela: kelmoran_host --demo ") + dir
                + QStringLiteral(" --road"));
        }
    } else if (mode == Mode::Road) {
        const QString output = QDir(dir).absoluteFilePath(QStringLiteral("remessas"));
        call("KelmoranDemoRoadRemessa", [&] { e.RoteiroRemessa(output.toUtf8().constData(), sayLine); });
    } else if (mode == Mode::RoadReturn) {
        call("KelmoranDemoRoadRetorno", [&] { e.RoteiroRetorno(g_returnFile.toUtf8().constData(), sayLine); });
    }
    if (mode != Mode::Check) {
        call("LibExit", [&] { e.LibExit(); });
        say(QStringLiteral("LibExit concluída"));
        return;
    }

    call("SetEmpresa", [&] { e.SetEmpresa(2); });
    say(QStringLiteral("SetEmpresa(2) concluída"));
    expectCompany(e, 2, check);

    call("LibExit", [&] { e.LibExit(); });
    say(QStringLiteral("LibExit concluída"));

    if (check) {
        bool refused = false;
        try {
            e.SetEmpresa(1);
        } catch (const std::exception& x) {
            refused = true;
            say(QStringLiteral("SetEmpresa após LibExit recusada: ") + QString::fromUtf8(x.what()));
        }
        if (!refused)
            throw Failure("SetEmpresa após LibExit não foi recusada");
        say(QStringLiteral("Verificação concluída: tudo certo."));
    }
}

int usage()
{
    std::fprintf(stderr,
                 "uso: kelmoran_host --demo [pasta]           abre a janela de remessas no banco de demonstração\n"
                 "                                            (criado na primeira vez)\n"
                 "     kelmoran_host --demo [pasta] --road    o caminho principal da remessa sem tela, com respostas\n"
                 "                                            roteirizadas, num banco novo em pasta/road\n"
                 "     kelmoran_host --demo [pasta] --road-return ARQUIVO\n"
                 "                                            importa e processa ARQUIVO num retorno da conta Bradesco\n"
                 "                                            de demonstração, num banco novo em pasta/road\n"
                 "     kelmoran_host --check                  conecta, troca a empresa e encerra numa pasta\n"
                 "                                            temporária, verificando cada passo\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string option = argc > 1 ? argv[1] : "";
    const bool roadReturn = argc > 3 && std::string(argv[argc - 2]) == "--road-return";
    if (roadReturn)
        g_returnFile = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    const bool road = roadReturn || (argc > 2 && std::string(argv[argc - 1]) == "--road");
    const int rest = roadReturn ? argc - 2 : road ? argc - 1 : argc;
    // Without a display the library's application object needs Qt's
    // offscreen platform (the road shows nothing).
    if ((qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
         && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        || road) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The offscreen platform's notes about window hints say nothing to the operator.
        if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            qputenv("QT_LOGGING_RULES", "qt.qpa.*=false;qt.core.qstandardpaths=false");
    }
    try {
        if (option == "--demo" && rest <= 3) {
            const QString dir = rest > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("demo");
            if (roadReturn)
                session(QDir(dir).filePath(QStringLiteral("road")), Mode::RoadReturn);
            else if (road)
                session(QDir(dir).filePath(QStringLiteral("road")), Mode::Road);
            else
                session(dir, Mode::Window);
        } else if (option == "--check" && argc == 2) {
            QTemporaryDir dir;
            if (!dir.isValid())
                throw Failure("não foi possível criar uma pasta temporária");
            session(dir.path(), Mode::Check);
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelmoran_host: %s\n", e.what());
        return 1;
    }
    return 0;
}
