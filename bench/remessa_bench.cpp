// The remittance of the Bradesco writer at volume: opening qryRemessaCNAB400
// as the generation does and writing the Bradesco file, each timed, with the
// instructions per second and the memory the two steps took at their peak
// (per instruction). `remessa` runs 20,000 and 100,000 instructions, and
// 100,000 again with 200,000 unrelated titles, their instructions and receipts
// in the database's history (the open's cost must follow the remittance, not
// the history).
#include "bench/BenchDemo.h"
#include "bench/BenchRegistry.h"
#include "bench/Instrucoes.h"
#include "bench/PisoRemessa.h"
#include "hostdb/HostDb.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradesco.h"
#include "layouts/writers/bradesco/U_GeraRemessaCobrancaBradescoSacadorRegistro7.h"
#include "layouts/writers/cnab240/U_GeraRemessaCobrancaCNAB240.h"
#include "layouts/writers/engine/GeradorRemessa.h"
#include "layouts/writers/fibra/FibraNota.h"
#include "layouts/writers/generic400/Generico400.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/workbench/remessa/RemessaVolume.h"
#include "workbench/remessa/TF_ArquivoRemessaDetalhe.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

void zeraPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Titles, instructions (in sent remittances of another account) and receipts
// that have nothing to do with the remittance under test (a title receipt and
// an invoice receipt that settle each title between them).
void historico(kel::db::Connection& c, int titulos)
{
    c.ExecSQL("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA, NUMERO_REMESSA,"
              " SEQUENCIAL_CONTA_CORRENTE, SITUACAO, DATA_ENVIO) VALUES (800, 1, 237, SYSDATE - 30, 1, 10, 'E', SYSDATE - 30)");
    c.StartTransaction();
    kel::db::Query titulo(&c), instrucao(&c), recebimento(&c), fatura(&c);
    titulo.setSQL("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                  " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
                  " CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO)"
                  " VALUES (:T, 'H' || :T || '-1', :T, 237, 1, 100, 10, 900, 'DM', 25, 2, 0.1, 0, SYSDATE - 60, SYSDATE - 30, 'A')");
    instrucao.setSQL("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                     " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO)"
                     " VALUES (:I, 800, 1, :T, SYSDATE - 30, 'A')");
    recebimento.setSQL("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, DATA,"
                       " VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:R, :T, SYSDATE - 10, 24, 24)");
    fatura.setSQL("INSERT INTO TORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, DATA,"
                  " VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:R, :T, SYSDATE - 10, 1, 1)");
    for (kel::db::Query* q : {&titulo, &instrucao, &recebimento, &fatura})
        q->Prepare();
    for (int i = 0; i < titulos; ++i) {
        const int t = 1000000 + i;
        titulo.ParamByName("T").setAsInteger(t);
        titulo.ExecSQL();
        instrucao.ParamByName("I").setAsInteger(2000000 + i);
        instrucao.ParamByName("T").setAsInteger(t);
        instrucao.ExecSQL();
        recebimento.ParamByName("R").setAsInteger(3000000 + i);
        recebimento.ParamByName("T").setAsInteger(t);
        recebimento.ExecSQL();
        if (i % 4 == 0) {
            fatura.ParamByName("R").setAsInteger(4000000 + i);
            fatura.ParamByName("T").setAsInteger(t);
            fatura.ExecSQL();
        }
    }
    c.Commit();
}

void cenario(int instrucoes, int titulosHistorico)
{
    constexpr int kRemessa = 900;
    auto dialogs = std::make_shared<kel::ui::ScriptedDialogs>();
    dialogs->onUnexpected = [](const QString& what) { std::fprintf(stderr, "%s\n", qPrintable(what)); };
    kel::ui::setDialogService(dialogs);

    auto db = hostdb::openDemoInMemory();
    remessavolume::criaCarteiraEmpresa(*db);
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                               " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (:1, 1, 237, SYSDATE, 1, 10, 'G')"),
                {kRemessa});
    if (titulosHistorico > 0)
        historico(*db, titulosHistorico);
    remessavolume::preencheRemessa(*db, kRemessa, instrucoes);

    QTemporaryDir dir;
    auto form = std::make_unique<TF_ArquivoRemessaDetalhe>(db.get());
    form->nome_arquivo = dir.filePath(QStringLiteral("CB150301.REM"));
    form->rgLayout->setItemIndex(cnab400);

    const std::string nome = std::to_string(instrucoes) + " instructions" +
                             (titulosHistorico > 0 ? ", " + std::to_string(titulosHistorico) + " titles of history" : "");
    const long long antes = bench::memoriaKB("VmRSS:");
    zeraPico();
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpu();
    AbreRemessaCNAB400(*form, 237, kRemessa,
                       kel::remessa::colunasLidasPor(*form, U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca));
    const double abrir = t.nsecsElapsed() / 1e9;
    const double cpu1 = cpu();
    const int linhas = form->qryRemessaCNAB400.RecordCount();
    bench::report("remessa " + nome + ": open", linhas, abrir);

    TF_ArquivoRemessaDetalhe* janela = form.get();
    t.restart();
    U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca(janela);
    const double escrever = t.nsecsElapsed() / 1e9;
    const double cpu2 = cpu();
    bench::report("remessa " + nome + ": Bradesco file", linhas, escrever);
    bench::report("remessa " + nome + ": open + file", linhas, abrir + escrever);
    const long long pico = bench::memoriaKB("VmHWM:");
    std::printf("    processor time: open %.3f s, file %.3f s, both %.3f s\n", cpu1 - cpu0, cpu2 - cpu1, cpu2 - cpu0);
    std::printf("    file of %lld bytes; peak memory of open + file %lld KB = %.2f KB per instruction\n",
                static_cast<long long>(QFileInfo(form->nome_arquivo).size()), pico - antes,
                linhas > 0 ? double(pico - antes) / linhas : 0.0);
    std::fflush(stdout);
}

// The demo database with remittance `remessa` of `instrucoes` registrations
// of the Bradesco account, and a detail window on it with the layout item;
// no box waits for an operator (any message is printed).
struct Volume {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<kel::db::Connection> db;
    QTemporaryDir dir;
    std::unique_ptr<TF_ArquivoRemessaDetalhe> form;
};

// A remittance of `count` registrations whose rows differ as a day's do:
// three clients (billing and main addresses), values from 10,00 to 999,99,
// fines of 0 to 3 %, daily interest of 0 to 0,132 % (half cents among the
// amounts), discounts of 0 to 2 % with their dates, issue and due dates
// spread over weeks, and every tenth instruction a write-off instead of an
// entry.
void preencheRemessaVariada(kel::db::Connection& c, int remessa, int count)
{
    remessavolume::insereTitulos(
        c, count, QDate(2025, 2, 1), QDate(2025, 3, 1),
        "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
        " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
        " CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, DATA_EMISSAO, DATA_VENCIMENTO,"
        " SITUACAO_APROVACAO) VALUES (:T, 'NF' || :T || '-' || MOD(:T, 9), :T, 237, 1, 100 + MOD(:T, 3), 10, 900, 'DM',"
        " (1000 + MOD(:T * 7919, 99000)) / 100, MOD(:T, 4), MOD(:T, 5) * 33 / 1000, MOD(:T, 3),"
        " CASE WHEN MOD(:T, 3) > 0 THEN :V + MOD(:T * 7, 60) - 5 END, :E + MOD(:T, 20), :V + MOD(:T * 7, 60), 'A')",
        "INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
        " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO)"
        " VALUES (:I, :R, CASE WHEN MOD(:T, 10) = 9 THEN 2 ELSE 1 END, :T, :E, 'A')",
        [remessa](kel::db::Query& instrucao, int) { instrucao.ParamByName("R").setAsInteger(remessa); });
}

// Whether the run takes the uniform data of earlier figures (KEL_DADOS=uniformes):
// one client, one value, one date on every row.
bool dadosUniformes() { return qgetenv("KEL_DADOS") == "uniformes"; }

std::unique_ptr<Volume> volume(int instrucoes, int remessa, int item, bool variados = false)
{
    auto v = std::make_unique<Volume>();
    hostdb::installServer();
    if (!QApplication::instance()) {
        static int argc = 0;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        v->app = std::make_unique<QApplication>(argc, nullptr);
    }
    auto dialogs = std::make_shared<kel::ui::ScriptedDialogs>();
    dialogs->onUnexpected = [](const QString& what) { std::fprintf(stderr, "%s\n", qPrintable(what)); };
    kel::ui::setDialogService(dialogs);

    v->db = hostdb::openDemoInMemory();
    remessavolume::criaCarteiraEmpresa(*v->db);
    v->db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                  " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, SITUACAO)"
                                  " VALUES (:1, 1, 237, SYSDATE, 1, 10, 'G')"),
                   {remessa});
    if (variados)
        preencheRemessaVariada(*v->db, remessa, instrucoes);
    else
        remessavolume::preencheRemessa(*v->db, remessa, instrucoes);
    v->form = std::make_unique<TF_ArquivoRemessaDetalhe>(v->db.get());
    v->form->nome_arquivo = v->dir.filePath(QStringLiteral("CB150301.REM"));
    v->form->rgLayout->setItemIndex(item);
    return v;
}

} // namespace

// Each scenario in a process of its own, so that its peak memory is its own.
void separado(int instrucoes, int titulosHistorico)
{
    std::fflush(stdout);
    const pid_t filho = fork();
    if (filho == 0) {
        cenario(instrucoes, titulosHistorico);
        std::fflush(stdout);
        _exit(0);
    }
    int estado = 0;
    waitpid(filho, &estado, 0);
}

KELMORAN_BENCH(remessa)
{
    separado(20000, 0);
    separado(100000, 0);
    separado(100000, 200000);
}

// The generation of the Bradesco file (the dataset opened as the generation
// opens it, and the file) against its floor in plain C over SQLite on the same
// database: the two files must be the same bytes. 100,000 instructions, or
// KEL_INSTRUCOES; rows that vary as a day's do (preencheRemessaVariada), or
// all alike with KEL_DADOS=uniformes. Under callgrind (bench/instrucoes.sh) the two are counted
// in instructions.
KELMORAN_BENCH(remessa_piso)
{
    const int instrucoes = qEnvironmentVariableIntValue("KEL_INSTRUCOES") > 0
        ? qEnvironmentVariableIntValue("KEL_INSTRUCOES") : 100000;
    constexpr int kRemessa = 900;
    auto v = volume(instrucoes, kRemessa, cnab400, !dadosUniformes());
    TF_ArquivoRemessaDetalhe& form = *v->form;
    const QString arquivoPiso = v->dir.filePath(QStringLiteral("PISO.REM"));

    double piso = 0;
    long long linhasPiso = 0;
    {
        QElapsedTimer t;
        t.start();
        bench::Trecho trecho("remessa: piso");
        linhasPiso = bench::pisoRemessaBradesco(v->db->handle(), 237, kRemessa, arquivoPiso.toUtf8().constData());
        trecho.termina();
        piso = t.nsecsElapsed() / 1e9;
    }
    double estrada = 0;
    {
        QElapsedTimer t;
        t.start();
        bench::Trecho trecho("remessa: estrada");
        AbreRemessaCNAB400(form, 237, kRemessa,
                           kel::remessa::colunasLidasPor(form, U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca));
        TF_ArquivoRemessaDetalhe* janela = &form;
        U_GeraRemessaCobrancaBradesco::GeraRemessaCobranca(janela);
        trecho.termina();
        estrada = t.nsecsElapsed() / 1e9;
    }
    QFile a(form.nome_arquivo), b(arquivoPiso);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    const QByteArray doArquivo = a.readAll(), doPiso = b.readAll();
    bench::report("remessa_piso: open + Bradesco file (instructions)", form.qryRemessaCNAB400.RecordCount(), estrada);
    bench::report("remessa_piso: floor (C + SQLite)", linhasPiso - 2, piso);
    if (doArquivo != doPiso) {
        qsizetype i = 0;
        while (i < doArquivo.size() && i < doPiso.size() && doArquivo[i] == doPiso[i])
            ++i;
        std::printf("    the files DIFFER (%lld and %lld bytes), first at byte %lld (line %lld, column %lld)\n",
                    static_cast<long long>(doArquivo.size()), static_cast<long long>(doPiso.size()),
                    static_cast<long long>(i), static_cast<long long>(i / 402 + 1), static_cast<long long>(i % 402 + 1));
        if (qEnvironmentVariableIsSet("KEL_GUARDA"))
            QFile::copy(form.nome_arquivo, qEnvironmentVariable("KEL_GUARDA") + QStringLiteral(".estrada")),
                QFile::copy(arquivoPiso, qEnvironmentVariable("KEL_GUARDA") + QStringLiteral(".piso"));
    } else {
        std::printf("    the two files are the same %lld bytes\n", static_cast<long long>(doArquivo.size()));
    }
    std::printf("    ratio to the floor (time): %.2fx\n", estrada / piso);
    std::fflush(stdout);
}

// The same, small: 2,000 instructions without and with a history of 200,000 titles.
KELMORAN_BENCH(remessa_historico)
{
    separado(2000, 0);
    separado(2000, 200000);
}

// The Bradesco writer with record 7 on a remittance of 100,000 instructions
// whose drawer-guarantor (the company itself) has an address: 200,002 lines.
// Only the writing of the file is timed, on a dataset opened as the
// generation opens it.
KELMORAN_BENCH(remessa_registro7)
{
    auto v = volume(100000, 901, cnab400);
    v->db->ExecSQL("INSERT INTO TORVA_VEN.ENTIDADE (CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ENDERECO, NUMERO, BAIRRO, CEP)"
                   " VALUES (900, 'Kelmoran', '12345678000195', 'Avenida Paulista', '900', 'Bela Vista', '01310-100')");
    TF_ArquivoRemessaDetalhe& form = *v->form;
    // opened as the generation opens it: with the columns the writer reads
    AbreRemessaCNAB400(form, 237, 901,
                       kel::remessa::colunasLidasPor(form, U_GeraRemessaCobrancaBradescoSacadorRegistro7::GeraRemessaCobranca));

    // three runs on the open dataset (the machine may be busy: the best counts)
    TF_ArquivoRemessaDetalhe* janela = &form;
    QElapsedTimer t;
    for (int vez = 0; vez < 3; ++vez) {
        const double cpu0 = cpu();
        t.restart();
        U_GeraRemessaCobrancaBradescoSacadorRegistro7::GeraRemessaCobranca(janela);
        const double s = t.nsecsElapsed() / 1e9;
        bench::report("remessa: write the Bradesco file with record 7 (instructions)",
                      form.qryRemessaCNAB400.RecordCount(), s);
        std::printf("    processor time %.3f s\n", cpu() - cpu0);
    }
    std::printf("    file of %lld bytes, %lld lines\n", static_cast<long long>(QFileInfo(form.nome_arquivo).size()),
                static_cast<long long>(QFileInfo(form.nome_arquivo).size() / 402));
}

// One remittance of 20,000 instructions (for profiling).
KELMORAN_BENCH(remessa_20000)
{
    separado(20000, 0);
}

// The CNAB 240 writer on a remittance of the demo database's Bradesco account,
// layout item 0: 33,333 instructions by default (99,999 segments, the most one
// batch can number in its five digits: a larger remittance is refused at the
// segment that does not fit), or KELMORAN_BENCH_CNAB240 instructions. Opening
// the dataset and writing the file are timed separately.
KELMORAN_BENCH(remessa_cnab240_write)
{
    const int kInstrucoes = qEnvironmentVariableIntValue("KELMORAN_BENCH_CNAB240") > 0
        ? qEnvironmentVariableIntValue("KELMORAN_BENCH_CNAB240") : 33333;
    constexpr int kRemessa = 901;
    auto v = volume(kInstrucoes, kRemessa, cnab240Febraban);
    TF_ArquivoRemessaDetalhe& form = *v->form;

    QElapsedTimer t;
    t.start();
    // opened as the generation opens it: with the columns the writer reads
    AbreRemessaCNAB400(form, 237, kRemessa,
                       kel::remessa::colunasLidasPor(form, U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca));
    bench::report("cnab240: open qryRemessaCNAB400 (instructions)", form.qryRemessaCNAB400.RecordCount(),
                  t.nsecsElapsed() / 1e9);

    // three runs on the open dataset (the machine may be busy: the best counts)
    TF_ArquivoRemessaDetalhe* janela = &form;
    for (int vez = 0; vez < 3; ++vez) {
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        t.restart();
        U_GeraRemessaCobrancaCNAB240::GeraRemessaCobranca(janela);
        const double s = t.nsecsElapsed() / 1e9;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        bench::report("cnab240: write the file (instructions)", form.qryRemessaCNAB400.RecordCount(), s);
        std::printf("    processor time %.3f s\n", (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9);
    }
    std::printf("    file of %lld bytes\n", static_cast<long long>(QFileInfo(form.nome_arquivo).size()));
}

// Two CNAB 400 bank writers on a remittance of 100,000 instructions of the
// demo database's account 10 (given a Fibra-width identification and a
// one-character portfolio): HSBC (one detail per row) and Fibra v4, whose
// rows of titles with an invoice (every other one) also write the invoice
// record: 150,002 lines. The dataset is opened as the generation opens it;
// only the writing of each file is timed, the best of three runs.
KELMORAN_BENCH(remessa_bancos)
{
    constexpr int kInstrucoes = 100000;
    constexpr int kRemessa = 902;
    hostdb::installServer();
    int argc = 0;
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, nullptr);
    }
    auto dialogs = std::make_shared<kel::ui::ScriptedDialogs>();
    dialogs->onUnexpected = [](const QString& what) { std::fprintf(stderr, "%s\n", qPrintable(what)); };
    kel::ui::setDialogService(dialogs);

    auto db = hostdb::openDemoInMemory();
    remessavolume::criaCarteiraEmpresa(*db);
    db->ExecSQL("UPDATE TORVA_FIN.CARTEIRA SET CARTEIRA_REMESSA = '1', CARTEIRA_IMPRESSAO = '1' WHERE CODIGO_CARTEIRA = 900");
    db->ExecSQL("UPDATE TORVA_FIN.CONTA_CORRENTE SET IDENTIFICACAO_EMPRESA_COBRANCA = '12345678' WHERE SEQUENCIAL_CONTA_CORRENTE = 10");
    db->ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                               " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (:1, 1, 237, SYSDATE, 1, 10, 'G')"),
                {kRemessa});
    remessavolume::preencheRemessa(*db, kRemessa, kInstrucoes);
    // an invoice for every other title
    db->ExecSQL("INSERT INTO TORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, NUMERO_DOCUMENTO, SERIE)"
                " SELECT SEQUENCIAL_TITULO_RECEBER, 'A', 1, '35250307526557000100550010000012341000012345',"
                " SEQUENCIAL_TITULO_RECEBER, '1' FROM TORVA_FIN.TITULO_RECEBER WHERE MOD(SEQUENCIAL_TITULO_RECEBER, 2) = 0");
    db->ExecSQL("INSERT INTO TORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, DATA_EMISSAO,"
                " VALOR_TOTAL, SITUACAO, ID_NOTA_FISCAL) SELECT SEQUENCIAL_TITULO_RECEBER, 1, SEQUENCIAL_TITULO_RECEBER, '1',"
                " DATA_EMISSAO, VALOR, 'A', SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER"
                " WHERE MOD(SEQUENCIAL_TITULO_RECEBER, 2) = 0");
    db->ExecSQL("INSERT INTO TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA)"
                " SELECT SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.TITULO_RECEBER"
                " WHERE MOD(SEQUENCIAL_TITULO_RECEBER, 2) = 0");

    QTemporaryDir dir;
    TF_ArquivoRemessaDetalhe form(db.get());
    form.nome_arquivo = dir.filePath(QStringLiteral("CB150301.REM"));
    form.rgLayout->setItemIndex(cnab400);

    const struct {
        const char* nome;
        void (*entrada)(TF_ArquivoRemessaDetalhe*&);
    } escritores[] = {
        {"hsbc", U_GeraRemessaCobrancaHSBC::GeraRemessaCobranca},
        {"fibra_v4", U_GeraRemessaCobrancaFibraV4::GeraRemessaCobranca},
    };
    for (const auto& e : escritores) {
        AbreRemessaCNAB400(form, 237, kRemessa, kel::remessa::colunasLidasPor(form, e.entrada));
        TF_ArquivoRemessaDetalhe* janela = &form;
        double melhor = 1e9;
        for (int vez = 0; vez < 3; ++vez) {
            QElapsedTimer t;
            t.start();
            e.entrada(janela);
            melhor = std::min(melhor, t.nsecsElapsed() / 1e9);
        }
        bench::report(std::string("remessa_bancos: write the ") + e.nome + " file (instructions)",
                      form.qryRemessaCNAB400.RecordCount(), melhor);
        const QStringList linhas = [&] {
            QFile f(form.nome_arquivo);
            f.open(QIODevice::ReadOnly);
            return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }();
        std::printf("    %lld lines, file of %lld bytes (limit 0.8 s: %s)\n", static_cast<long long>(linhas.size()),
                    static_cast<long long>(QFileInfo(form.nome_arquivo).size()), melhor < 0.8 ? "met" : "NOT met");
    }
}
