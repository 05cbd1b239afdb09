// The demo's day as the host stand-in runs it: the road's remittance, the
// shipped sample return that answers it, its processing, a second import of
// the same file, and runs that share one demo folder.
#include "HostRun.h"
#include "hostdb/HostDb.h"
#include "platform/db/Connection.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using hosttest::HostRun;
using hosttest::hostEnvironment;
using hosttest::runHost;

QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file the road reports ("Arquivo: ...").
QString arquivoDaRemessa(const HostRun& run)
{
    static const QRegularExpression linha(QStringLiteral("^Arquivo: (.*)$"), QRegularExpression::MultilineOption);
    return linha.match(run.out).captured(1);
}

// A connection to the demo database file, as the demo's user.
void abre(kel::db::Connection& c, const QString& banco)
{
    hostdb::installServer();
    c.Database = banco;
    c.UserName = QString::fromLatin1(hostdb::kDemoUser);
    c.Password = QString::fromLatin1(hostdb::kDemoPassword);
    c.Open();
}

// One number from the demo database file.
qint64 conta(const QString& banco, const QString& sql)
{
    kel::db::Connection c;
    abre(c, banco);
    return c.ExecSQLScalar(sql).toLongLong();
}

// A return file of the test's folder holding `bytes`; its path.
QString arquivoDeRetorno(const QTemporaryDir& dir, const QString& nome, const QByteArray& bytes)
{
    const QString caminho = dir.filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "could not write " << caminho.toStdString();
    return caminho;
}

// The return road's report of the sample's postings: every line imported and
// processed, 15 receipts of 31.486,02 net and their 15 bank movements.
void esperaPostagensDaAmostra(const HostRun& run)
{
    for (const char* linha : {"Linhas importadas: 15", "Linhas processadas: 15", "Linhas rejeitadas: 0", "Processado: sim",
                              "Erros de linha: 0", "Recebimentos: 15 (total 31486.02)", "Movimentos bancários: 15"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(linha))) << linha << "\n" << run.out.toStdString();
}

// The shipped sample is the generator's answer to the road's remittance,
// liquidating each of its titles on 16/12/2026 (credited on the 17th).
// KELMORAN_GRAVA_AMOSTRA=1 writes it again after a change of the demo data.
TEST(DemoCycle, TheShippedSampleAnswersTheRoadsRemittance)
{
    QTemporaryDir dir;
    const HostRun road = runHost({QStringLiteral("--demo"), dir.filePath(QStringLiteral("demo")), QStringLiteral("--road")},
                                 hostEnvironment());
    ASSERT_EQ(road.exitCode, 0) << road.err.toStdString();
    const QByteArray remessa = conteudo(arquivoDaRemessa(road));
    ASSERT_FALSE(remessa.isEmpty()) << road.out.toStdString();
    const QByteArray esperado = hosttest::retornoQueLiquida(remessa, QDate(2026, 12, 16), QDate(2026, 12, 17));
    if (qEnvironmentVariable("KELMORAN_GRAVA_AMOSTRA") == QLatin1String("1")) {
        QFile f(hosttest::amostraRetorno());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(esperado), esperado.size());
    }
    EXPECT_EQ(conteudo(hosttest::amostraRetorno()), esperado);
    // 15 instructions name 15 titles: header, 15 liquidations, trailer.
    EXPECT_EQ(esperado.count("\r\n"), 17);
}

// The whole cycle as the README writes it: the road, then the sample return
// on the same database, every title of the remittance liquidated. A second
// import of the same file is refused with the system's message, posts
// nothing and ends with a non-zero exit. The shipped file itself is never
// renamed: the road works on its copy in the demo's return folder.
TEST(DemoCycle, RoadThenTheSampleReturnLiquidatesEveryTitleOnce)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const QString banco = demo + QStringLiteral("/road/kelmoran_demo.db");
    const HostRun road = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment());
    ASSERT_EQ(road.exitCode, 0) << road.err.toStdString();
    const QString titulosDaRemessa = QStringLiteral(
        "SELECT COUNT(DISTINCT I.SEQUENCIAL_TITULO_RECEBER) FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.REMESSA R"
        " ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA WHERE R.NUMERO_REMESSA = 2 AND R.SEQUENCIAL_CONTA_CORRENTE = 10");
    ASSERT_EQ(conta(banco, titulosDaRemessa), 15);

    const HostRun retorno =
        runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), hosttest::amostraRetorno()}, hostEnvironment());
    ASSERT_EQ(retorno.exitCode, 0) << retorno.err.toStdString() << retorno.out.toStdString();
    esperaPostagensDaAmostra(retorno);
    // Liquidated: the receipts' gross amounts settle each title's whole value.
    const QString liquidados = QStringLiteral(
        "SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER T WHERE ABS(T.VALOR - NVL((SELECT SUM(R.VALOR_BRUTO)"
        " FROM TORVA_FIN.RECEBIMENTO_TITULO R WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0)) < 0.005"
        " AND T.SEQUENCIAL_TITULO_RECEBER IN"
        " (SELECT I.SEQUENCIAL_TITULO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.REMESSA R"
        " ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA WHERE R.NUMERO_REMESSA = 2 AND R.SEQUENCIAL_CONTA_CORRENTE = 10)");
    EXPECT_EQ(conta(banco, liquidados), 15);
    // Every title paid less its discount: the receipts' gross amounts are the
    // titles' values (31.980,15), their net amounts what the bank moved.
    EXPECT_EQ(conta(banco, QStringLiteral("SELECT ROUND(SUM(VALOR_BRUTO) * 100) FROM TORVA_FIN.RECEBIMENTO_TITULO")), 3198015);
    EXPECT_EQ(conta(banco, QStringLiteral("SELECT ROUND(SUM(VALOR_LIQUIDO) * 100) FROM TORVA_FIN.RECEBIMENTO_TITULO")), 3148602);
    EXPECT_TRUE(QFileInfo::exists(hosttest::amostraRetorno()));
    EXPECT_TRUE(QFileInfo::exists(demo + QStringLiteral("/road/retornos/CB1612001.BAK")));

    const QString recebimentos = QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO");
    const QString movimentos = QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO");
    const QString retornos = QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO");
    const qint64 antesRecebimentos = conta(banco, recebimentos);
    const qint64 antesMovimentos = conta(banco, movimentos);
    const qint64 antesRetornos = conta(banco, retornos);
    const HostRun denovo =
        runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), hosttest::amostraRetorno()}, hostEnvironment());
    EXPECT_EQ(denovo.exitCode, 1) << denovo.out.toStdString();
    EXPECT_TRUE(denovo.out.contains(QStringLiteral("Este arquivo já foi processado nesta conta"))) << denovo.out.toStdString();
    EXPECT_FALSE(denovo.out.contains(QStringLiteral("Processado: sim"))) << denovo.out.toStdString();
    EXPECT_EQ(conta(banco, recebimentos), antesRecebimentos);
    EXPECT_EQ(conta(banco, movimentos), antesMovimentos);
    // The refused run leaves nothing behind: no empty pending return, no copy
    // of the file beside the processed one; and its session ends as any other.
    EXPECT_EQ(conta(banco, retornos), antesRetornos);
    EXPECT_EQ(conta(banco, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO WHERE NOME_ARQUIVO = '.'")), 0);
    EXPECT_EQ(QDir(demo + QStringLiteral("/road/retornos")).entryList(QDir::Files), QStringList{QStringLiteral("CB1612001.BAK")});
    EXPECT_TRUE(denovo.out.trimmed().endsWith(QStringLiteral("LibExit concluída"))) << denovo.out.toStdString();
}

// A second file paying the same titles (other days, so other bytes) after
// the sample: the road meets the settled-titles question, answers Sim as the
// README's operator does, and posts nothing on them: still 15 receipts,
// 31.486,02 net, 15 bank movements; every line processed, none rejected.
TEST(DemoCycle, ASecondFilePayingTheSameTitlesMeetsTheQuestionAndPostsNothing)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const QString banco = demo + QStringLiteral("/road/kelmoran_demo.db");
    const HostRun road = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment());
    ASSERT_EQ(road.exitCode, 0) << road.err.toStdString();
    const HostRun amostra =
        runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), hosttest::amostraRetorno()}, hostEnvironment());
    ASSERT_EQ(amostra.exitCode, 0) << amostra.err.toStdString() << amostra.out.toStdString();
    const QString pergunta = QStringLiteral("O arquivo de retorno contém títulos já liquidados");
    EXPECT_FALSE(amostra.out.contains(pergunta)) << amostra.out.toStdString();
    const QString liquidados = QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE DATA_BAIXA IS NOT NULL");
    EXPECT_EQ(conta(banco, liquidados), 15);

    const QByteArray segunda =
        hosttest::retornoQueLiquida(conteudo(arquivoDaRemessa(road)), QDate(2026, 12, 18), QDate(2026, 12, 19));
    ASSERT_NE(segunda, conteudo(hosttest::amostraRetorno()));
    const QString arquivo = arquivoDeRetorno(dir, QStringLiteral("CB1812001.RET"), segunda);
    const HostRun denovo = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), arquivo}, hostEnvironment());
    EXPECT_EQ(denovo.exitCode, 0) << denovo.err.toStdString() << denovo.out.toStdString();
    EXPECT_TRUE(denovo.out.contains(QStringLiteral("Mensagem: ") + pergunta)) << denovo.out.toStdString();
    esperaPostagensDaAmostra(denovo);
    EXPECT_EQ(conta(banco, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO")), 15);
    EXPECT_EQ(conta(banco, QStringLiteral("SELECT ROUND(SUM(VALOR_LIQUIDO) * 100) FROM TORVA_FIN.RECEBIMENTO_TITULO")), 3148602);
    EXPECT_EQ(conta(banco, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RELAC_ABATIMENTO_COBRANCA")), 0);
    // The titles keep the day the sample settled them.
    EXPECT_EQ(conta(banco, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE DATA_BAIXA = DATE '2026-12-16'")), 15);
}

// One number read straight from the database file, with no connection of
// the library (which would bring the database up to date itself).
qint64 contaDireto(const QString& banco, const char* sql)
{
    sqlite3* db = nullptr;
    qint64 n = -1;
    if (sqlite3_open_v2(banco.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        else
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// The road's database as an earlier build left it (without the settlement's
// triggers, a link without its invoice receipt's column, at revision 0): the
// return road's session brings it up to date when the library opens it, so
// the sample settles every title it pays, as on a new database.
TEST(DemoCycle, ADatabaseAnEarlierBuildMadeSettlesTheTitlesTheReturnPays)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const QString banco = demo + QStringLiteral("/road/kelmoran_demo.db");
    const HostRun road = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment());
    ASSERT_EQ(road.exitCode, 0) << road.err.toStdString();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(banco.toUtf8().constData(), &db), SQLITE_OK);
        QStringList gatilhos;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'trigger'", -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            gatilhos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        ASSERT_FALSE(gatilhos.isEmpty());
        QString sql;
        for (const QString& g : gatilhos)
            sql += QStringLiteral("DROP TRIGGER \"%1\";").arg(g);
        sql += QStringLiteral("ALTER TABLE TORVA_FIN__RELAC_ABATIMENTO_COBRANCA DROP COLUMN SEQUENCIAL_RECEBIMENTO_FATURA;"
                              "PRAGMA user_version = 0;");
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    const HostRun retorno =
        runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), hosttest::amostraRetorno()}, hostEnvironment());
    ASSERT_EQ(retorno.exitCode, 0) << retorno.err.toStdString() << retorno.out.toStdString();
    esperaPostagensDaAmostra(retorno);
    EXPECT_EQ(contaDireto(banco, "SELECT COUNT(*) FROM TORVA_FIN__TITULO_RECEBER WHERE DATA_BAIXA = julianday('2026-12-16')"), 15);
    EXPECT_GT(contaDireto(banco, "PRAGMA user_version"), 0);
    EXPECT_GT(contaDireto(banco, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 0);
}

// The road, five more pending instructions, the road again on the same day:
// two remittances, two files. The first keeps its file and its 15 titles;
// the second takes the day's next number and holds its five.
TEST(DemoCycle, TwoRoadsOfOneDayWriteTwoFiles)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const QString banco = demo + QStringLiteral("/road/kelmoran_demo.db");
    const QString dia = QDate::currentDate().toString(QStringLiteral("ddMM"));
    const HostRun primeira = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment());
    ASSERT_EQ(primeira.exitCode, 0) << primeira.err.toStdString();
    const QString arquivo1 = arquivoDaRemessa(primeira);
    EXPECT_EQ(QFileInfo(arquivo1).fileName(), QStringLiteral("CB") + dia + QStringLiteral("001.REM"));
    const QByteArray conteudo1 = conteudo(arquivo1);
    {
        kel::db::Connection c;
        abre(c, banco);
        // The first remittance an hour earlier: two remittances of the bank
        // with the very same date and time would give the second an
        // identifier without its 001 (CB2512.REM), which no file holds either.
        c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA = DATA - 1 / 24 WHERE NUMERO_REMESSA = 2"
                                 " AND SEQUENCIAL_CONTA_CORRENTE = 10"));
        const QVariant modelo = c.ExecSQLScalar(QStringLiteral(
            "SELECT MIN(I.SEQUENCIAL_TITULO_RECEBER) FROM TORVA_FIN.INSTRUCAO_TITULO I JOIN TORVA_FIN.REMESSA R"
            " ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA WHERE R.NUMERO_REMESSA = 2 AND R.SEQUENCIAL_CONTA_CORRENTE = 10"));
        for (int k = 7001; k <= 7005; ++k) {
            c.ExecSQL(QStringLiteral(
                          "INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO,"
                          " CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_CONTA_CORRENTE,"
                          " ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO, DATA_EMISSAO, DATA_VENCIMENTO,"
                          " SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE)"
                          " SELECT :1, :2, :3, CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE,"
                          " SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, MULTA, MORA_DIARIA, DESCONTO,"
                          " DATA_EMISSAO, DATA_VENCIMENTO, SITUACAO_APROVACAO, HOMOLOGACAO, CODIGO_INDICE"
                          " FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :4"),
                      {k, QStringLiteral("NF%1").arg(k), QStringLiteral("%1").arg(k, 11, 10, QLatin1Char('0')), modelo});
            c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,"
                                     " SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO) VALUES (:1, 1, :1, :2, 'A')"),
                      {k, QDateTime(QDate::currentDate(), QTime(0, 0))});
        }
    }
    const HostRun segunda = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment());
    ASSERT_EQ(segunda.exitCode, 0) << segunda.err.toStdString() << segunda.out.toStdString();
    const QString arquivo2 = arquivoDaRemessa(segunda);
    EXPECT_EQ(QFileInfo(arquivo2).fileName(), QStringLiteral("CB") + dia + QStringLiteral("002.REM")) << segunda.out.toStdString();
    EXPECT_TRUE(segunda.out.contains(QStringLiteral("Instruções adicionadas (todas as não enviadas): 5"))) << segunda.out.toStdString();
    EXPECT_EQ(conteudo(arquivo1), conteudo1);
    EXPECT_EQ(conteudo1.count("\r\n"), 17);
    const QByteArray conteudo2 = conteudo(arquivo2);
    EXPECT_EQ(conteudo2.count("\r\n"), 7);
    for (int k = 7001; k <= 7005; ++k) {
        EXPECT_TRUE(conteudo2.contains(QStringLiteral("NF%1").arg(k).toLatin1())) << k;
        EXPECT_FALSE(conteudo1.contains(QStringLiteral("NF%1").arg(k).toLatin1())) << k;
    }
    EXPECT_EQ(conta(banco, QStringLiteral("SELECT COUNT(DISTINCT NOME_ARQUIVO) FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NOT NULL"
                                          " AND SEQUENCIAL_CONTA_CORRENTE = 10 AND NUMERO_REMESSA >= 2")),
              2);
}

// --reset gives a fresh demo for the headless roads too: after it, the road
// and the sample return run again as on a new folder, the processed copy
// renamed to ".BAK" as the first time (the last cycle's files are gone with
// the roads' folders). While a road runs on the folder the reset is refused
// and neither database changes.
TEST(DemoCycle, ResetGivesTheRoadsAFreshDemoToo)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const QString bancoJanelas = demo + QStringLiteral("/kelmoran_demo.db");
    const QString bancoRoad = demo + QStringLiteral("/road/kelmoran_demo.db");
    const auto host = [&](QStringList args) { return runHost(QStringList{QStringLiteral("--demo"), demo} + args, hostEnvironment()); };
    const QStringList roadReturn{QStringLiteral("--road-return"), hosttest::amostraRetorno()};
    ASSERT_EQ(host({}).exitCode, 0);
    ASSERT_EQ(host({QStringLiteral("--road")}).exitCode, 0);
    ASSERT_EQ(host(roadReturn).exitCode, 0);

    {
        // A road's session: the shared lock on the road folder's lock file.
        const int fd = ::open(QFile::encodeName(demo + QStringLiteral("/road/kelmoran_demo.lock")).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        const QByteArray antesJanelas = conteudo(bancoJanelas);
        const QByteArray antesRoad = conteudo(bancoRoad);
        const HostRun recusado = host({QStringLiteral("--reset")});
        ::close(fd);
        EXPECT_EQ(recusado.exitCode, 1) << recusado.out.toStdString();
        EXPECT_TRUE(recusado.err.contains(QStringLiteral("está em uso"))) << recusado.err.toStdString();
        EXPECT_EQ(conteudo(bancoJanelas), antesJanelas);
        EXPECT_EQ(conteudo(bancoRoad), antesRoad);
        EXPECT_EQ(conta(bancoRoad, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO")), 1);
    }

    const QString retornos = demo + QStringLiteral("/road/retornos");
    const QString remessas = demo + QStringLiteral("/road/remessas");
    const QStringList soOProcessado{QStringLiteral("CB1612001.BAK")};
    ASSERT_EQ(QDir(retornos).entryList(QDir::Files), soOProcessado);
    ASSERT_EQ(QDir(remessas).entryList(QDir::Files).size(), 1);

    const HostRun reset = host({QStringLiteral("--reset")});
    ASSERT_EQ(reset.exitCode, 0) << reset.err.toStdString();
    EXPECT_TRUE(reset.out.contains(QStringLiteral("Banco de demonstração criado"))) << reset.out.toStdString();
    EXPECT_TRUE(QDir(retornos).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(remessas).entryList(QDir::Files).isEmpty());
    const HostRun road = host({QStringLiteral("--road")});
    ASSERT_EQ(road.exitCode, 0) << road.out.toStdString() << road.err.toStdString();
    EXPECT_EQ(QDir(remessas).entryList(QDir::Files), QStringList{QFileInfo(arquivoDaRemessa(road)).fileName()});
    const HostRun retorno = host(roadReturn);
    EXPECT_EQ(retorno.exitCode, 0) << retorno.out.toStdString() << retorno.err.toStdString();
    EXPECT_TRUE(retorno.out.contains(QStringLiteral("Linhas processadas: 15"))) << retorno.out.toStdString();
    EXPECT_EQ(conta(bancoRoad, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO")), 1);
    // The processed copy is renamed as the README says: no ".RET" stays.
    EXPECT_EQ(QDir(retornos).entryList(QDir::Files), soOProcessado);

    // The roads' own reset resets their database and folders alone; the
    // cycle then runs as on a new folder again.
    const QByteArray janelas = conteudo(bancoJanelas);
    const QString arquivoJanelas = demo + QStringLiteral("/retornos/guardado.RET");
    ASSERT_TRUE(QDir().mkpath(demo + QStringLiteral("/retornos")));
    {
        QFile f(arquivoJanelas);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const HostRun roadReset = host({QStringLiteral("--road"), QStringLiteral("--reset")});
    EXPECT_EQ(roadReset.exitCode, 0) << roadReset.out.toStdString() << roadReset.err.toStdString();
    EXPECT_EQ(conta(bancoRoad, QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO")), 0);
    EXPECT_EQ(conteudo(bancoJanelas), janelas);
    EXPECT_TRUE(QFileInfo::exists(arquivoJanelas));
    EXPECT_TRUE(QDir(retornos).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(remessas).entryList(QDir::Files), QStringList{QFileInfo(arquivoDaRemessa(roadReset)).fileName()});
    const HostRun deNovo = host(roadReturn);
    EXPECT_EQ(deNovo.exitCode, 0) << deNovo.out.toStdString() << deNovo.err.toStdString();
    EXPECT_EQ(QDir(retornos).entryList(QDir::Files), soOProcessado);
}

// A return whose details carry the company's inscription as zeros begins each
// detail "10200000", as a CNAB 240 file header of a bank 102 would begin:
// they are details all the same, imported and posted every one.
TEST(DemoCycle, AReturnWhoseCompanyInscriptionIsZerosImportsAndPostsEveryLine)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    const HostRun road = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road")}, hostEnvironment());
    ASSERT_EQ(road.exitCode, 0) << road.err.toStdString();
    const QByteArray remessa = conteudo(arquivoDaRemessa(road));
    ASSERT_FALSE(remessa.isEmpty()) << road.out.toStdString();
    const QByteArray retorno =
        hosttest::retornoQueLiquida(remessa, QDate(2026, 12, 16), QDate(2026, 12, 17), QByteArray(14, '0'));
    ASSERT_EQ(retorno.count("\r\n10200000000000000000"), 15);
    const QString arquivo = arquivoDeRetorno(dir, QStringLiteral("CB1612001.RET"), retorno);
    const HostRun run = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), arquivo}, hostEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    esperaPostagensDaAmostra(run);
}

// A return road that did not complete ends with a non-zero exit, whatever stopped it.
TEST(DemoCycle, ReturnRoadThatDidNotCompleteExitsNonZero)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    struct Case {
        const char* name;
        QByteArray content;   // null: no file at all
    } cases[] = {
        {"missing", QByteArray()},
        {"empty", QByteArray("")},
        {"spaces", QByteArray(4000, ' ')},
        {"random", QByteArray::fromHex("8f00a1ff3c0d0a42e7019b7d0d0a00ffee")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("CB%1.RET").arg(QLatin1String(c.name)));
        if (!c.content.isNull()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const HostRun run = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--road-return"), file}, hostEnvironment());
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("Processado: sim"))) << run.out.toStdString();
        if (c.content.isNull())
            continue;
        // A file that gave no line leaves neither a return nor its copy, and
        // the session still ends with the host's closing line.
        EXPECT_EQ(conta(demo + QStringLiteral("/road/kelmoran_demo.db"), QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO")), 0);
        EXPECT_FALSE(QFileInfo::exists(demo + QStringLiteral("/road/retornos/") + QFileInfo(file).fileName()));
        EXPECT_TRUE(run.out.trimmed().endsWith(QStringLiteral("LibExit concluída"))) << run.out.toStdString();
    }
}

// Runs that start together on a fresh demo folder make its database once and
// all connect to it.
TEST(DemoCycle, RunsStartingTogetherMakeTheDatabaseOnce)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    QList<QProcess*> runs;
    for (int i = 0; i < 4; ++i) {
        auto* p = new QProcess;
        p->setProcessEnvironment(hostEnvironment());
        p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/kelmoran_host"), {QStringLiteral("--demo"), demo});
        runs << p;
    }
    int criados = 0;
    for (QProcess* p : runs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString() << p->readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Empresa atual: 1"))) << out.toStdString();
        criados += int(out.count(QStringLiteral("Banco de demonstração criado")));
        delete p;
    }
    EXPECT_EQ(criados, 1);
}

// --reset never replaces a database another run has open: while a run holds
// the folder, the reset is refused and the database stays as it was.
TEST(DemoCycle, ResetIsRefusedWhileAnotherRunUsesTheFolder)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(runHost({QStringLiteral("--demo"), demo}, hostEnvironment()).exitCode, 0);
    const QString banco = demo + QStringLiteral("/kelmoran_demo.db");
    const QByteArray antes = conteudo(banco);
    ASSERT_FALSE(antes.isEmpty());

    // Another run's session: the shared lock on the folder's lock file.
    const int fd = ::open(QFile::encodeName(demo + QStringLiteral("/kelmoran_demo.lock")).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    const HostRun reset = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--reset")}, hostEnvironment());
    EXPECT_EQ(reset.exitCode, 1);
    EXPECT_TRUE(reset.err.contains(QStringLiteral("está em uso"))) << reset.err.toStdString();
    EXPECT_EQ(conteudo(banco), antes);
    ::close(fd);

    const HostRun livre = runHost({QStringLiteral("--demo"), demo, QStringLiteral("--reset")}, hostEnvironment());
    EXPECT_EQ(livre.exitCode, 0) << livre.err.toStdString();
    EXPECT_TRUE(livre.out.contains(QStringLiteral("Banco de demonstração criado"))) << livre.out.toStdString();
}

} // namespace
