// Two operators, in two processes on one database file, each with a copy of
// one bank file under its own name: the titles are posted once, wherever the
// second operator's step lands among the first one's (before the first's
// import commits, between its import and its processing, inside its
// processing). The second operator is a process of this test; where it has
// to meet the first one's lock, the test goes on only once it waits for it
// (its busy handler says so), so the order of the steps is the test's, never
// a matter of timing.
#include "CaminhoRetorno.h"
#include "core/GlobalLibrary.h"
#include "host/Library.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedDialogs.h"
#include "workbench/ExibeJanela.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QToolButton>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

constexpr int kLinhas = 12;

QList<DetalheRetorno> detalhes()
{
    return detalhesDasCopias(3000, kLinhas);
}

// --- The second operator -------------------------------------------------------------

// Tells the parent, once, that this session waits for another's lock, and
// goes on waiting (up to a minute, then the step reads the lock message).
struct Espera {
    QString sinal;
    bool avisou = false;
};

// Says "pronto" and waits for the parent's "vai".
void prontoEspera(const QDir& sinais)
{
    QFile(sinais.filePath(QStringLiteral("pronto"))).open(QIODevice::WriteOnly);
    for (int k = 0; k < 30000 && !QFile::exists(sinais.filePath(QStringLiteral("vai"))); ++k)
        QThread::msleep(2);
}

// An import is ready once it has stored the directory of the chosen file
// (the one write the window makes before the import itself): it pauses as
// that statement ends.
int aposDiretorio(unsigned, void* p, void* stmt, void*)
{
    static bool parou = false;
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (!parou && sql && std::strstr(sql, "UPDATE") && std::strstr(sql, "DIRETORIO_RETORNO")) {
        parou = true;
        prontoEspera(*static_cast<const QDir*>(p));
    }
    return 0;
}

int esperaBloqueio(void* p, int tentativas)
{
    auto* e = static_cast<Espera*>(p);
    if (!e->avisou) {
        QFile(e->sinal).open(QIODevice::WriteOnly);
        e->avisou = true;
    }
    if (tentativas > 30000)
        return 0;
    QThread::msleep(2);
    return 1;
}

// The child: the library on the parent's database, return KEL_COPIA_RETORNO
// opened through the list; the file KEL_COPIA_ARQUIVO imported into it when
// given, the return processed when KEL_COPIA_PROCESSA is 1 (the question about
// settled titles answered as KEL_COPIA_LIQUIDADOS says: "sim" or "nao"). With
// KEL_COPIA_PRONTO 1 it says "pronto" where its step is about to work under
// the lock (an import once it stored the file's directory, a processing
// before it begins) and goes on when the parent says "vai". It answers as the
// headless road does and prints every message it was shown.
void passoNoFilho()
{
    const QString banco = qEnvironmentVariable("KEL_COPIA_BANCO");
    const double retorno = qEnvironmentVariable("KEL_COPIA_RETORNO").toDouble();
    const QString arquivo = qEnvironmentVariable("KEL_COPIA_ARQUIVO");
    const bool processa = qEnvironmentVariable("KEL_COPIA_PROCESSA") == QLatin1String("1");
    const bool liquidados = qEnvironmentVariable("KEL_COPIA_LIQUIDADOS") != QLatin1String("nao");
    const bool pronto = qEnvironmentVariable("KEL_COPIA_PRONTO") == QLatin1String("1");
    const QDir sinais(qEnvironmentVariable("KEL_COPIA_SINAIS"));
    static Espera espera;
    espera.sinal = sinais.filePath(QStringLiteral("esperando"));

    auto roteiro = std::make_shared<kel::ui::ScriptedDialogs>();
    roteiro->onUnexpected = [](const QString&) {};
    kel::ui::setDialogService(roteiro);
    {
        kel::host::Library library;
        library.start("test");
        library.dbSync(QStringLiteral("SERVER NAME=") + banco +
                       QStringLiteral("\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1"));
        sqlite3_busy_handler(Global_Library->DBXConnection.handle(), esperaBloqueio, &espera);
        roteiro->answerModal([&](QDialog& dl) {
            auto& lista = static_cast<TF_ArquivoRetorno&>(dl);
            lista.B_LocalizaClick(lista.B_Localiza);
            if (!lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), retorno)) {
                std::printf("retorno %g não encontrado\n", retorno);
                return int(QDialog::Rejected);
            }
            roteiro->answerModal([&](QDialog& dd) {
                auto& d = static_cast<TF_ArquivoRetornoDetalhe&>(dd);
                if (pronto && !arquivo.isEmpty())
                    sqlite3_trace_v2(Global_Library->DBXConnection.handle(), SQLITE_TRACE_PROFILE, aposDiretorio,
                                     const_cast<QDir*>(&sinais));
                else if (pronto)
                    prontoEspera(sinais);   // a processing writes nothing before its transaction
                const auto processamento = [&] {
                    roteiro->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
                    roteiro->answerMessage(liquidados ? kel::ui::mrYes : kel::ui::mrNo, QStringLiteral("contém títulos já liquidados"));
                };
                if (!arquivo.isEmpty()) {
                    roteiro->answerOpen(arquivo);
                    roteiro->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Importação de títulos do Arquivo concluído!"));
                    roteiro->answerMessage(processa ? kel::ui::mrYes : kel::ui::mrNo, QStringLiteral("Deseja processar o retorno?"));
                    if (processa)
                        processamento();
                    kel::ui::guarded([&] { d.B_ImportarArquivoClick(); });
                } else if (processa) {
                    processamento();
                    kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); });
                }
                return int(QDialog::Rejected);
            });
            lista.B_Altera->click();
            return int(QDialog::Rejected);
        });
        new TF_ArquivoRetorno();
        kel::workbench::ExibeJanela(F_ArquivoRetorno, true);
    }
    kel::ui::setDialogService(kel::ui::makeQtDialogService());
    for (const auto& m : roteiro->shown)
        if (m.kind == QLatin1String("message"))
            std::printf("mensagem: %s\n", QString(m.text).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8().constData());
    std::fflush(stdout);
}

const bool filhoRegistrado = registraFilho("KEL_COPIA_BANCO", "CopiasDoArquivoFilho", "Passo", passoNoFilho);

// --- The first operator --------------------------------------------------------------

class CopiasDoArquivo : public CaminhoRetornoTest {
protected:
    struct Passo {
        double retorno = 0;
        QString arquivo;             // imported first when given
        bool processa = false;
        bool liquidados = true;      // the answer to the question about settled titles
    };

    void SetUp() override
    {
        CaminhoRetornoTest::SetUp();
        copiasDoTitulo1000(3000, kLinhas);
        original = arquivoRetorno(detalhes(), QStringLiteral("CB0101A.RET"));
        copia = dir.filePath(QStringLiteral("CB0102A.RET"));
        ASSERT_TRUE(QFile::copy(original, copia));
        // Each operator's return, created beforehand: the second one's steps
        // begin where the test places them.
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            novoRetorno(lista, [](TF_ArquivoRetornoDetalhe&) {});
            novoRetorno(lista, [](TF_ArquivoRetornoDetalhe&) {});
        });
        primeiro = valor("SELECT MIN(SEQUENCIAL_RETORNO) FROM TORVA_FIN.RETORNO").toDouble();
        segundo = valor("SELECT MAX(SEQUENCIAL_RETORNO) FROM TORVA_FIN.RETORNO").toDouble();
        ASSERT_NE(primeiro, segundo);
    }

    QString sinal(const char* nome) const { return QDir(dir.path()).filePath(QString::fromLatin1(nome)); }

    // The second operator's step in a process of its own; with `pronto`, it
    // begins only at vai().
    void inicia(QProcess& p, const Passo& passo, bool pronto = false)
    {
        for (const char* nome : {"esperando", "pronto", "vai"})
            QFile::remove(sinal(nome));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KEL_COPIA_BANCO"), database);
        env.insert(QStringLiteral("KEL_COPIA_SINAIS"), dir.path());
        env.insert(QStringLiteral("KEL_COPIA_RETORNO"), QString::number(passo.retorno, 'f', 0));
        env.insert(QStringLiteral("KEL_COPIA_ARQUIVO"), passo.arquivo);
        env.insert(QStringLiteral("KEL_COPIA_PROCESSA"), passo.processa ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("KEL_COPIA_LIQUIDADOS"), passo.liquidados ? QStringLiteral("sim") : QStringLiteral("nao"));
        env.insert(QStringLiteral("KEL_COPIA_PRONTO"), pronto ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CopiasDoArquivoFilho.*")});
        if (pronto)
            espera(p, "pronto");
    }
    // Until the second operator's process leaves the signal.
    void espera(QProcess& p, const char* nome)
    {
        for (int k = 0; k < 9000 && !QFile::exists(sinal(nome)) && p.state() != QProcess::NotRunning; ++k)
            p.waitForFinished(20);
        ASSERT_TRUE(QFile::exists(sinal(nome))) << "no \"" << nome << "\" from the second operator: "
                                                << p.readAll().right(3000).toStdString();
    }
    // The second operator's step begins, and this session goes on once it
    // waits for this session's lock.
    void vai(QProcess& p)
    {
        QFile(sinal("vai")).open(QIODevice::WriteOnly);
        espera(p, "esperando");
    }
    // The second operator's step to its end; its messages.
    QString termina(QProcess& p)
    {
        EXPECT_TRUE(p.waitForFinished(180000));
        const QString saida = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << saida.right(3000).toStdString();
        return saida;
    }
    QString passo(const Passo& passo)
    {
        QProcess p;
        inicia(p, passo);
        return termina(p);
    }

    // The first operator's return open in its window.
    void janelaDoPrimeiro(const std::function<void(TF_ArquivoRetornoDetalhe&)>& work)
    {
        listaRetorno([&](TF_ArquivoRetorno& lista) {
            lista.B_LocalizaClick(lista.B_Localiza);
            ASSERT_TRUE(lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), primeiro));
            alteraRetorno(dialogs, lista, work);
        });
    }

    // The first operator imports the original and processes it; the second
    // operator's step `antes`, when given, runs to its end between the two,
    // and its step `dentro` begins at the first processed line and waits for
    // the lock. Returns what the step inside said.
    QString primeiroProcessaComOutroDentro(const std::optional<Passo>& antes, const Passo& dentro)
    {
        QProcess outro;
        janelaDoPrimeiro([&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, original);
            if (antes) {
                const QString importou = passo(*antes);
                EXPECT_TRUE(importou.contains(QStringLiteral("Processo de Importação de títulos do Arquivo concluído!")))
                    << importou.toStdString();
            }
            inicia(outro, dentro, true);
            d.AoProcessarLinha = [&](int, int feitas) {
                if (feitas == 1)
                    vai(outro);
            };
            processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
            d.AoProcessarLinha = {};
        });
        EXPECT_FALSE(dialogs->pending());
        return termina(outro);
    }

    // Each title posted exactly once, all by the first operator's return.
    void postadosUmaVez(double quem)
    {
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
        EXPECT_EQ(valor("SELECT COUNT(DISTINCT SEQUENCIAL_TITULO_RECEBER) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), kLinhas);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_RETORNO IS NOT NULL").toInt(), kLinhas);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE NVL(PROCESSADO, 0) <> 0").toInt(), 1);
        EXPECT_EQ(valor("SELECT NVL(MAX(PROCESSADO), 0) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1", {quem}).toInt(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM").toInt(), kLinhas);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
    }

    QString original, copia;
    double primeiro = 0, segundo = 0;
};

const QString kJaProcessado = QStringLiteral("Este arquivo já foi processado nesta conta");

// What the checks under the lock let through: a copy of the file processed
// in another account, and a title whose receipt came before the question
// about settled titles (another return's partial payment).
TEST_F(CopiasDoArquivo, ACopyInAnotherAccountAndAReceiptBeforeTheQuestionLetTheReturnThrough)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                                "NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO, ARQUIVO_RETORNO) "
                                "VALUES (900, 237, 1, SYSDATE, 'CB0101A.RET', 13, 0, :1)"),
                 {testsupport::readFile(original)});
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.LOG_RETORNO (ID_LOG_RETORNO, SEQUENCIAL_RETORNO, PROCESSADO) VALUES (900, 900, 1)"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, "
                                "VALOR_LIQUIDO) VALUES (9000, 3005, 10, 10)"));
    janelaDoPrimeiro([&](TF_ArquivoRetornoDetalhe& d) {
        importa(d, original);
        ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
        processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO <> 9000").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT NVL(MAX(PROCESSADO), 0) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = :1", {primeiro}).toInt(), 1);
}

// The second operator imports its copy while the first one's import holds
// the lock: its import lands after the first's and goes through (nothing of
// the file is processed yet); the first processes; the second's processing,
// past the question about settled titles, finds the copy processed.
TEST_F(CopiasDoArquivo, ACopyImportedWhileTheFirstImportsIsRefusedAtItsProcessing)
{
    QProcess outro;
    bool iniciado = false;
    // Inside the first's import, at its first line: a trigger of this
    // session alone (the other session neither runs it nor sees the schema
    // change when it goes).
    db().registerFunction(QStringLiteral("TORVA.COPIA_TESTE"), 0, [&](kel::db::Connection&, const QVariantList&) -> QVariant {
        if (!iniciado) {
            iniciado = true;
            vai(outro);
        }
        return 0;
    });
    ASSERT_EQ(sqlite3_exec(db().handle(),
                           "CREATE TEMP TRIGGER copia_teste BEFORE INSERT ON main.TORVA_FIN__ARQUIVO_RETORNO "
                           "BEGIN SELECT TORVA__COPIA_TESTE(); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    inicia(outro, {segundo, copia, false}, true);
    janelaDoPrimeiro([&](TF_ArquivoRetornoDetalhe& d) {
        importa(d, original);
        ASSERT_TRUE(iniciado);
        sqlite3_exec(db().handle(), "DROP TRIGGER copia_teste", nullptr, nullptr, nullptr);
        const QString importou = termina(outro);
        EXPECT_TRUE(importou.contains(QStringLiteral("Processo de Importação de títulos do Arquivo concluído!")))
            << importou.toStdString();
        processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
    });
    EXPECT_FALSE(dialogs->pending());
    const QString processou = passo({segundo, QString(), true});
    EXPECT_TRUE(processou.contains(kJaProcessado)) << processou.toStdString();
    EXPECT_FALSE(processou.contains(QStringLiteral("Processamento concluído!"))) << processou.toStdString();
    postadosUmaVez(primeiro);
}

// The second operator imports and processes its copy between the first's
// import and its processing: the first one's processing, past the question,
// finds the copy processed and posts nothing.
TEST_F(CopiasDoArquivo, ACopyPostedBetweenTheFirstsImportAndProcessingStopsTheFirst)
{
    janelaDoPrimeiro([&](TF_ArquivoRetornoDetalhe& d) {
        importa(d, original);
        const QString outro = passo({segundo, copia, true});
        EXPECT_TRUE(outro.contains(QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas))) << outro.toStdString();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("contém títulos já liquidados"));
        dialogs->answerMessage(kel::ui::mrOK, kJaProcessado);
        EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
        EXPECT_FALSE(dialogs->pending());
        // The window is given back as it was: the return can be processed
        // (and refused) again, nothing of it was kept.
        EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
    });
    EXPECT_FALSE(dialogs->pending());
    postadosUmaVez(segundo);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1 AND SITUACAO IS NOT NULL",
                    {primeiro}).toInt(),
              0);
}

// The second operator imports its copy while the first one's processing
// holds the lock: when it gets the lock the file is processed, and its
// import, asking under the lock, refuses it.
TEST_F(CopiasDoArquivo, ACopyImportedWhileTheFirstProcessesIsRefused)
{
    const QString importou = primeiroProcessaComOutroDentro(std::nullopt, {segundo, copia, true});
    EXPECT_TRUE(importou.contains(kJaProcessado)) << importou.toStdString();
    EXPECT_FALSE(importou.contains(QStringLiteral("concluído"))) << importou.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = :1", {segundo}).toInt(), 0);
    postadosUmaVez(primeiro);
}

// Both imported; the second operator processes its copy while the first
// one's processing holds the lock. Its question found nothing settled yet;
// under the lock it finds the copy processed and posts nothing.
TEST_F(CopiasDoArquivo, ACopyProcessedWhileTheFirstProcessesPostsNothing)
{
    const QString processou = primeiroProcessaComOutroDentro(Passo{segundo, copia, false}, {segundo, QString(), true});
    EXPECT_TRUE(processou.contains(kJaProcessado)) << processou.toStdString();
    EXPECT_FALSE(processou.contains(QStringLiteral("contém títulos já liquidados"))) << processou.toStdString();
    EXPECT_FALSE(processou.contains(QStringLiteral("Processamento concluído!"))) << processou.toStdString();
    postadosUmaVez(primeiro);
}

// Another file (the same titles in another order, so other contents) is
// processed by the second operator while the first one's processing holds
// the lock: under the lock it finds that its titles were settled since its
// lines were completed, names them (its first line's title first) with the
// open value then and now, and posts nothing; processed again, it meets the
// question about settled titles.
TEST_F(CopiasDoArquivo, AnotherFileOfTheSameTitlesProcessedMeanwhileStopsNamingTheTitle)
{
    QList<DetalheRetorno> invertidos = detalhes();
    std::reverse(invertidos.begin(), invertidos.end());
    for (int i = 0; i < invertidos.size(); ++i)
        invertidos[i].sequencia = QByteArray::number(i + 2).rightJustified(6, '0');
    const QString outroArquivo = arquivoRetorno(invertidos, QStringLiteral("CB0103A.RET"));
    const QString processou = primeiroProcessaComOutroDentro(Passo{segundo, outroArquivo, false}, {segundo, QString(), true});
    // The other return's first line names the last title.
    const QString ultimo = QStringLiteral("NF%1").arg(3000 + kLinhas - 1);
    EXPECT_TRUE(processou.contains(QStringLiteral("Título %1 (Chave Tít %2, linha 2 do retorno): valor em aberto de R$ 150,00 "
                                                  "na linha, R$ 0,00 agora, liquidado")
                                       .arg(ultimo)
                                       .arg(3000 + kLinhas - 1)))
        << processou.toStdString();
    EXPECT_TRUE(processou.contains(QStringLiteral("Nada foi processado"))) << processou.toStdString();
    EXPECT_FALSE(processou.contains(kJaProcessado)) << processou.toStdString();
    postadosUmaVez(primeiro);

    // Reviewed again, the operator meets the question, and answering No posts nothing.
    const QString denovo = passo({segundo, QString(), true, false});
    EXPECT_TRUE(denovo.contains(QStringLiteral("contém títulos já liquidados"))) << denovo.toStdString();
    postadosUmaVez(primeiro);
}

} // namespace
