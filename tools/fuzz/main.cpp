// kelmoran_fuzz_leitores: feeds every return reader of the export table
// mutated and random files and tells crashes, hangs, sanitizer reports and lines lost.
//
//   kelmoran_fuzz_leitores [--entradas N] [--semente S] [--processos P]
//                          [--leitor EXPORT]... [--saida DIR] [--limite SEGUNDOS]
//                          [--lote N] [--ate SEGUNDOS] [--sem-grandes] [--lista]
//
// The inputs of each reader are split into runs of --lote inputs, each in a
// process of its own (P at a time): a crash or a hang ends that process
// alone, is told with the reader, the input number and the kept input, and
// the run goes on with the next input. Input n of a reader is the same for
// the same seed, so a finding is reproduced with
//   --leitor EXPORT --semente S --inicio n --entradas 1 --processos 0
// or, from the input kept in --saida, with --leitor EXPORT --arquivo FILE [--item N].
#include "fuzz/FuzzLeitores.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <link.h>
#include <set>
#include <unistd.h>

namespace {

const char* const kUso =
    "uso: kelmoran_fuzz_leitores [--entradas N] [--semente S] [--processos P] [--leitor EXPORT]...\n"
    "                             [--saida PASTA] [--limite SEGUNDOS] [--lote N] [--ate SEGUNDOS]\n"
    "                             [--inicio N] [--sem-grandes] [--lista]\n"
    "       kelmoran_fuzz_leitores --leitor EXPORT --arquivo ARQUIVO [--item N]\n"
    "\n"
    "Alimenta cada leitor de retorno da tabela de exportações com arquivos mutados e aleatórios\n"
    "e relata quedas, travamentos e linhas perdidas.\n"
    "  --entradas N     entradas por leitor\n"
    "  --semente S      semente das entradas (a mesma semente dá as mesmas entradas)\n"
    "  --processos P    processos ao mesmo tempo; 0 roda neste processo (para reproduzir uma entrada)\n"
    "  --leitor EXPORT  só este leitor (pode repetir); --lista mostra os leitores\n"
    "  --saida PASTA    guarda as entradas que derrubaram ou travaram um leitor\n"
    "  --limite SEG     tempo máximo de uma entrada antes de contar como travamento\n"
    "  --lote N         entradas por processo\n"
    "  --ate SEG        encerra a rodada depois de SEG segundos\n"
    "  --inicio N       primeira entrada (para reproduzir a entrada N)\n"
    "  --sem-grandes    sem os arquivos grandes\n"
    "  --arquivo ARQ    lê este arquivo com o leitor dado (--item: item do layout)\n"
    "Uma linha de progresso sai na saída de erros a cada 10 segundos.\n";

char g_atual[1024] = "?";

// The sanitizers' runtime (when the tool is built with them) calls this
// before it ends the process over a report: the input is told, as for a crash.
void aoRelatorioDoSanitizador()
{
    const char* inicio = "SANITIZADOR ";
    ssize_t r = write(2, inicio, std::strlen(inicio));
    r = write(2, g_atual, std::strlen(g_atual));
    r = write(2, "\n", 1);
    (void)r;
}

// Tells every sanitizer runtime of the process to call aoRelatorioDoSanitizador
// before it ends the process. GCC loads AddressSanitizer's and UBSan's as two
// libraries, each with its own callback; a build without sanitizers has none.
void avisaOsSanitizadores()
{
    using Define = void (*)(void (*)(void));
    std::set<Define> definidores;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* dados) -> int {
            const bool programa = !info->dlpi_name || !*info->dlpi_name;
            void* h = dlopen(programa ? nullptr : info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
            if (!h)
                return 0;
            if (auto f = reinterpret_cast<Define>(dlsym(h, "__sanitizer_set_death_callback")))
                static_cast<std::set<Define>*>(dados)->insert(f);
            dlclose(h);
            return 0;
        },
        &definidores);
    for (Define f : definidores)
        f(aoRelatorioDoSanitizador);
}

void aoCair(int sinal)
{
    const char* inicio = "QUEDA ";
    ssize_t r = write(2, inicio, std::strlen(inicio));
    r = write(2, g_atual, std::strlen(g_atual));
    char fim[32];
    const int n = std::snprintf(fim, sizeof fim, " sinal %d\n", sinal);
    r = write(2, fim, size_t(n));
    (void)r;
    std::signal(sinal, SIG_DFL);
    std::raise(sinal);
}

void diz(const QString& s)
{
    std::fprintf(stdout, "%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

QString linhaContagem(const kel::fuzz::Contagem& c)
{
    return QStringLiteral("CONTAGEM %1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(c.exportacao)
        .arg(c.entradas)
        .arg(c.linhas)
        .arg(c.registros)
        .arg(c.gravadas)
        .arg(c.ignoradas)
        .arg(c.perdidas)
        .arg(c.recusas)
        .arg(c.falhas);
}

struct Args {
    qint64 entradas = 1000;
    qint64 inicio = 0;
    quint64 semente = 1;
    int processos = 8;
    qint64 lote = 20000;
    int limite = 30;
    qint64 ate = 0;   // seconds of the whole run (0: no limit)
    bool grandes = true;
    bool trabalhador = false;
    bool lista = false;
    QStringList leitores;
    QString saida;
    QString arquivo;   // a kept input, read again in this process
    int item = -1;
};

// Runs inputs in this process, in batches that are told as they end. A
// worker exits 0 when it ran them all (its findings are on its output, and
// any other exit status is a finding of its own); run alone, 1 tells findings.
int trabalha(const Args& a)
{
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(s, aoCair);
    avisaOsSanitizadores();
    kel::fuzz::Opcoes o;
    o.semente = a.semente;
    o.pasta = a.saida;
    o.limiteSegundos = a.limite;
    o.grandes = a.grandes;
    if (!a.arquivo.isEmpty()) {
        QFile f(a.arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "não foi possível ler %s\n", a.arquivo.toLocal8Bit().constData());
            return 2;
        }
        o.arquivo = f.readAll();
        if (o.arquivo.isNull())
            o.arquivo = QByteArray("");
        o.item = a.item;
    }
    o.antesDeCada = [](const QString& exportacao, qint64 n, const QString& arquivo) {
        std::snprintf(g_atual, sizeof g_atual, "%s %lld %s", exportacao.toLatin1().constData(), static_cast<long long>(n),
                      arquivo.toLocal8Bit().constData());
    };
    const QStringList leitores = a.leitores.isEmpty() ? kel::fuzz::leitoresRegistrados() : a.leitores;
    int achados = 0;
    for (const QString& l : leitores) {
        for (qint64 i = a.inicio; i < a.inicio + a.entradas; i += 1000) {
            o.leitores = {l};
            o.inicio = i;
            o.entradas = std::min<qint64>(1000, a.inicio + a.entradas - i);
            const kel::fuzz::Resultado r = o.leitores.isEmpty() ? kel::fuzz::Resultado{} : kel::fuzz::executa(o, diz);
            for (const kel::fuzz::Achado& x : r.achados)
                if (x.tipo == QLatin1StringView("exportacao"))
                    diz(QStringLiteral("ACHADO exportacao %1 0 | %2").arg(x.leitor, x.detalhe));
            achados += int(r.achados.size());
            for (const kel::fuzz::Contagem& c : r.leitores)
                diz(linhaContagem(c));
        }
    }
    return achados && !a.trabalhador ? 1 : 0;
}

struct Tarefa {
    QString leitor;
    qint64 inicio, fim;
};

// Splits the inputs among worker processes and gathers what they tell.
int coordena(const Args& a, const QString& programa)
{
    const QStringList leitores = a.leitores.isEmpty() ? kel::fuzz::leitoresRegistrados() : a.leitores;
    if (!a.saida.isEmpty())
        QDir().mkpath(a.saida);
    std::deque<Tarefa> fila;
    // Every reader's first run of inputs, then every reader's second, and so
    // on: a run cut short by --ate leaves the readers equally covered.
    for (qint64 i = 0; i < a.entradas; i += a.lote)
        for (const QString& l : leitores)
            fila.push_back({l, a.inicio + i, a.inicio + std::min(a.entradas, i + a.lote)});

    QMap<QString, kel::fuzz::Contagem> contagens;
    QMap<QString, qint64> quedas, travamentos, sanitizador;
    QStringList achados;
    struct Rodando {
        std::unique_ptr<QProcess> p;
        Tarefa t;
        qint64 feitas = 0;   // inputs told by the worker so far
        QByteArray resto;
    };
    std::vector<Rodando> rodando;
    QElapsedTimer relogio;
    relogio.start();
    qint64 totalEntradas = 0;
    const qint64 alvo = qint64(leitores.size()) * a.entradas;
    qint64 ultimoAviso = 0;

    auto le = [&](Rodando& r) {
        r.resto += r.p->readAllStandardOutput();
        qsizetype fim;
        while ((fim = r.resto.indexOf('\n')) >= 0) {
            const QString linha = QString::fromUtf8(r.resto.left(fim));
            r.resto.remove(0, fim + 1);
            if (linha.startsWith(QStringLiteral("CONTAGEM "))) {
                const QStringList c = linha.split(QLatin1Char(' '));
                kel::fuzz::Contagem k;
                k.exportacao = c.value(1);
                k.entradas = c.value(2).toLongLong();
                k.linhas = c.value(3).toLongLong();
                k.registros = c.value(4).toLongLong();
                k.gravadas = c.value(5).toLongLong();
                k.ignoradas = c.value(6).toLongLong();
                k.perdidas = c.value(7).toLongLong();
                k.recusas = c.value(8).toLongLong();
                k.falhas = c.value(9).toLongLong();
                contagens[k.exportacao].exportacao = k.exportacao;
                contagens[k.exportacao].soma(k);
                r.feitas += k.entradas;
                totalEntradas += k.entradas;
            } else if (linha.startsWith(QStringLiteral("ACHADO "))) {
                if (achados.size() < 2000)
                    achados << linha;
            }
        }
    };
    auto inicia = [&](const Tarefa& t) {
        Rodando r{std::make_unique<QProcess>(), t, 0, {}};
        QStringList args{QStringLiteral("--trabalhador"), QStringLiteral("--leitor"), t.leitor, QStringLiteral("--inicio"),
                         QString::number(t.inicio), QStringLiteral("--entradas"), QString::number(t.fim - t.inicio),
                         QStringLiteral("--semente"), QString::number(a.semente), QStringLiteral("--limite"),
                         QString::number(a.limite)};
        if (!a.saida.isEmpty())
            args << QStringLiteral("--saida") << a.saida;
        if (!a.grandes)
            args << QStringLiteral("--sem-grandes");
        r.p->setProcessChannelMode(QProcess::SeparateChannels);
        r.p->start(programa, args);
        rodando.push_back(std::move(r));
    };
    auto encerra = [&](Rodando& r) {
        le(r);
        const QString erro = QString::fromUtf8(r.p->readAllStandardError());
        const kel::fuzz::FimDeTrabalhador fim =
            kel::fuzz::fimDeTrabalhador(r.p->exitStatus() == QProcess::NormalExit, r.p->exitCode(), erro);
        if (fim.tipo.isEmpty())
            return;
        // The worker told the input it was running (a crash, a hang or a
        // sanitizer's report); else the first input it had not told.
        const qint64 n = fim.entrada >= 0 ? fim.entrada : r.t.inicio + r.feitas;
        (fim.tipo == QLatin1StringView("travamento") ? travamentos
         : fim.tipo == QLatin1StringView("sanitizador") ? sanitizador
                                                        : quedas)[r.t.leitor] += 1;
        QString guardado = fim.arquivo;
        if (!a.saida.isEmpty() && !fim.arquivo.isEmpty()) {
            guardado = QDir(a.saida).filePath(QStringLiteral("%1-%2-%3.ret").arg(fim.tipo, r.t.leitor).arg(n));
            QFile::remove(guardado);
            QFile::copy(fim.arquivo, guardado);
        }
        if (!fim.arquivo.isEmpty())
            QDir(QFileInfo(fim.arquivo).absolutePath()).removeRecursively();
        achados << QStringLiteral("ACHADO %1 %2 %3 | saída %4 %5 | %6")
                       .arg(fim.tipo, r.t.leitor)
                       .arg(n)
                       .arg(r.p->exitCode())
                       .arg(fim.detalhe.right(300), guardado);
        // The inputs up to the failing one were run; the rest goes on in a new process.
        const qint64 feitasAgora = n - (r.t.inicio + r.feitas) + 1;
        contagens[r.t.leitor].exportacao = r.t.leitor;
        contagens[r.t.leitor].entradas += feitasAgora;
        totalEntradas += feitasAgora;
        if (n + 1 < r.t.fim)
            fila.push_front({r.t.leitor, n + 1, r.t.fim});
    };

    bool cortado = false;
    while (!fila.empty() || !rodando.empty()) {
        if (a.ate > 0 && !cortado && relogio.elapsed() > a.ate * 1000) {
            // Time is up: no new runs; the running ones stop after what they told.
            cortado = true;
            fila.clear();
            for (Rodando& r : rodando) {
                r.p->kill();
                r.p->waitForFinished(5000);
                le(r);
            }
            rodando.clear();
            break;
        }
        while (!fila.empty() && int(rodando.size()) < std::max(1, a.processos)) {
            inicia(fila.front());
            fila.pop_front();
        }
        for (size_t i = 0; i < rodando.size();) {
            Rodando& r = rodando[i];
            if (r.p->waitForFinished(5)) {
                encerra(r);
                rodando.erase(rodando.begin() + qsizetype(i));
            } else {
                le(r);
                ++i;
            }
        }
        // A progress line at least every ten seconds, so that a long run is seen to move.
        if (relogio.elapsed() - ultimoAviso >= 10000) {
            ultimoAviso = relogio.elapsed();
            std::fprintf(stderr, "[%llds] %lld de %lld entradas\n", static_cast<long long>(relogio.elapsed() / 1000),
                         static_cast<long long>(totalEntradas), static_cast<long long>(alvo));
        }
    }

    // The report.
    kel::fuzz::Contagem total;
    qint64 totalQuedas = 0, totalTravamentos = 0, totalSanitizador = 0;
    std::printf("%-52s %10s %11s %10s %10s %9s %8s %8s %7s %6s %6s %6s\n", "leitor", "entradas", "linhas", "registros",
                "gravadas", "ignoradas", "perdidas", "recusas", "falhas", "quedas", "travam", "sanit");
    for (const QString& l : leitores) {
        const kel::fuzz::Contagem c = contagens.value(l);
        total.soma(c);
        totalQuedas += quedas.value(l);
        totalTravamentos += travamentos.value(l);
        totalSanitizador += sanitizador.value(l);
        std::printf("%-52s %10lld %11lld %10lld %10lld %9lld %8lld %8lld %7lld %6lld %6lld %6lld\n", l.toLatin1().constData(),
                    static_cast<long long>(c.entradas), static_cast<long long>(c.linhas), static_cast<long long>(c.registros),
                    static_cast<long long>(c.gravadas), static_cast<long long>(c.ignoradas), static_cast<long long>(c.perdidas),
                    static_cast<long long>(c.recusas), static_cast<long long>(c.falhas), static_cast<long long>(quedas.value(l)),
                    static_cast<long long>(travamentos.value(l)), static_cast<long long>(sanitizador.value(l)));
    }
    std::printf("%-52s %10lld %11lld %10lld %10lld %9lld %8lld %8lld %7lld %6lld %6lld %6lld\n", "TOTAL",
                static_cast<long long>(total.entradas),
                static_cast<long long>(total.linhas), static_cast<long long>(total.registros), static_cast<long long>(total.gravadas),
                static_cast<long long>(total.ignoradas), static_cast<long long>(total.perdidas), static_cast<long long>(total.recusas),
                static_cast<long long>(total.falhas), static_cast<long long>(totalQuedas), static_cast<long long>(totalTravamentos),
                static_cast<long long>(totalSanitizador));
    std::printf("leitores %lld, semente %llu, %lld entradas por leitor pedidas, %lld s%s\n", static_cast<long long>(leitores.size()),
                static_cast<unsigned long long>(a.semente), static_cast<long long>(a.entradas),
                static_cast<long long>(relogio.elapsed() / 1000), cortado ? ", cortado pelo limite de tempo" : "");
    for (const QString& x : achados)
        std::printf("%s\n", x.toUtf8().constData());
    std::fflush(stdout);
    return (totalQuedas || totalTravamentos || totalSanitizador || total.perdidas || total.falhas || !achados.isEmpty()) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUso, stdout);
            return 0;
        }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Args a;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& x = args[i];
        auto proximo = [&] { return args.value(++i); };
        if (x == QLatin1StringView("--entradas"))
            a.entradas = proximo().toLongLong();
        else if (x == QLatin1StringView("--inicio"))
            a.inicio = proximo().toLongLong();
        else if (x == QLatin1StringView("--semente"))
            a.semente = proximo().toULongLong();
        else if (x == QLatin1StringView("--processos"))
            a.processos = proximo().toInt();
        else if (x == QLatin1StringView("--lote"))
            a.lote = std::max<qint64>(1, proximo().toLongLong());
        else if (x == QLatin1StringView("--ate"))
            a.ate = proximo().toLongLong();
        else if (x == QLatin1StringView("--limite"))
            a.limite = proximo().toInt();
        else if (x == QLatin1StringView("--leitor"))
            a.leitores << proximo();
        else if (x == QLatin1StringView("--saida"))
            a.saida = proximo();
        else if (x == QLatin1StringView("--arquivo"))
            a.arquivo = proximo();
        else if (x == QLatin1StringView("--item"))
            a.item = proximo().toInt();
        else if (x == QLatin1StringView("--sem-grandes"))
            a.grandes = false;
        else if (x == QLatin1StringView("--trabalhador"))
            a.trabalhador = true;
        else if (x == QLatin1StringView("--lista"))
            a.lista = true;
        else {
            std::fprintf(stderr, "argumento desconhecido: %s\n%s", x.toLocal8Bit().constData(), kUso);
            return 2;
        }
    }
    if (a.lista) {
        for (const QString& l : kel::fuzz::leitoresRegistrados())
            std::printf("%s\n", l.toLatin1().constData());
        return 0;
    }
    if (!a.arquivo.isEmpty()) {
        a.entradas = 1;
        return trabalha(a);
    }
    if (a.trabalhador || a.processos == 0)
        return trabalha(a);
    return coordena(a, app.applicationFilePath());
}
