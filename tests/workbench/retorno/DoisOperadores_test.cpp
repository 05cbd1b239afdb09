// Two operators on one database: a step that meets another user's lock past
// the wait stops with the message that another user is working on the same
// data, keeps nothing and records no error rows; two processings of one
// return, in two processes, post it once. The waits are made short with the
// connection's busy timeout where a test wants them to run out; nothing is timed.
#include "CaminhoRetorno.h"
#include "core/CoreTestSupport.h"
#include "core/GlobalLibrary.h"
#include "platform/db/Connection.h"
#include "workbench/ExibeJanela.h"
#include "workbench/retorno/FechamentoRetorno.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QToolButton>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

constexpr int kLinhas = 20;
const char* const kOutroUsuario = "Outro usuário está trabalhando com os mesmos dados";

QList<DetalheRetorno> detalhes()
{
    return detalhesDasCopias(3000, kLinhas);
}

class DoisOperadores : public CaminhoRetornoTest {
protected:
    // Another user's session on the same file, holding the write lock.
    void outroTrabalhando()
    {
        if (!outro.Connected())
            coretest::openAsAnotherUser(outro, database);
        coretest::holdWriteLock(outro);
    }
    // What a processing or an import changes, summed.
    QVariantList estado()
    {
        return {valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NOT NULL OR NVL(REJEITADO, 0) <> 0"),
                valor("SELECT SUM(NVL(PROCESSADO, 0)) + 10 * SUM(NVL(REJEITADOS, 0)) FROM TORVA_FIN.LOG_RETORNO")};
    }
    kel::db::Connection outro;
};

// In one process: the import and the processing meet another user's lock,
// each says so and keeps nothing; once the other user is done, both go through.
TEST_F(DoisOperadores, ImportAndProcessingStopOnAnotherUsersLockAndKeepNothing)
{
    copiasDoTitulo1000(3000, kLinhas);
    const QString arquivo = arquivoRetorno(detalhes());
    const QString segundo = arquivoRetorno(detalhes().mid(0, 5), QStringLiteral("CB0102A.RET"));
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
            const QVariantList antes = estado();
            db().setBusyTimeout(20);

            // The processing.
            outroTrabalhando();
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
            dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kOutroUsuario));
            EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
            EXPECT_FALSE(dialogs->pending());
            EXPECT_FALSE(db().InTransaction());
            outro.Rollback();
            EXPECT_EQ(estado(), antes);
            EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());

            // A new import over the lines.
            outroTrabalhando();
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente sobrepor"));
            dialogs->answerOpen(segundo);
            dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kOutroUsuario));
            d.B_ImportarArquivo->click();
            EXPECT_FALSE(dialogs->pending());
            outro.Rollback();
            EXPECT_EQ(estado(), antes);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), kLinhas);

            // The other user gone, the processing posts every line once.
            db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
            processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
}

// A lock met in the middle of a run (a line's write that could not take the
// file) is no fault of the line: the run stops with the message, keeps
// nothing and records no error row, in the import as in the processing.
TEST_F(DoisOperadores, ALockMetMidRunStopsTheRunWithoutErrorRows)
{
    copiasDoTitulo1000(3000, kLinhas);
    const QString arquivo = arquivoRetorno(detalhes());
    db().registerFunction(QStringLiteral("TORVA.BLOQUEIO_TESTE"), 0, [](kel::db::Connection&, const QVariantList&) -> QVariant {
        throw kel::db::LockError();
    });
    const auto falhaNaLinha = [&](const char* tabela) {
        const QByteArray sql = QByteArray("CREATE TRIGGER bloqueio_teste BEFORE INSERT ON ") + tabela
                               + " WHEN NEW.SEQUENCIAL_TITULO_RECEBER = 3007 BEGIN SELECT TORVA__BLOQUEIO_TESTE(); END;";
        ASSERT_EQ(sqlite3_exec(db().handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    };
    const auto semFalha = [&] { sqlite3_exec(db().handle(), "DROP TRIGGER bloqueio_teste", nullptr, nullptr, nullptr); };
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            // The import.
            const QVariantList vazio = estado();
            falhaNaLinha("TORVA_FIN__ARQUIVO_RETORNO");
            dialogs->answerOpen(arquivo);
            dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kOutroUsuario));
            d.B_ImportarArquivo->click();
            EXPECT_FALSE(dialogs->pending());
            EXPECT_EQ(estado(), vazio);
            EXPECT_EQ(d.cdsErros.RecordCount(), 0);
            semFalha();
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);

            // The processing.
            const QVariantList antes = estado();
            falhaNaLinha("TORVA_FIN__RECEBIMENTO_TITULO");
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
            dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kOutroUsuario));
            EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
            EXPECT_FALSE(dialogs->pending());
            EXPECT_EQ(estado(), antes);
            EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
            semFalha();
            processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
}

// A line key that cannot be drawn for another user's lock says so; only a
// missing sequence says "não existe".
TEST_F(DoisOperadores, ALineKeyThatCannotBeDrawnSaysTheRealCause)
{
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            EXPECT_EQ(coretest::failureOf([&] { d.ProximoValor(QStringLiteral("TORVA_FIN.SQ_NAO_EXISTE")); }),
                      QStringLiteral("Sequence TORVA_FIN.SQ_NAO_EXISTE não existe!"));
            outroTrabalhando();
            db().setBusyTimeout(20);
            const QString why = coretest::failureOf([&] { d.ProximoValor(QStringLiteral("TORVA_FIN.SQ_LOG_RETORNO_ERRO")); });
            EXPECT_TRUE(why.startsWith(QString::fromUtf8(kOutroUsuario))) << why.toStdString();
            EXPECT_FALSE(why.contains(QStringLiteral("não existe"))) << why.toStdString();
            outro.Rollback();
            db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
            EXPECT_GT(d.ProximoValor(QStringLiteral("TORVA_FIN.SQ_LOG_RETORNO_ERRO")), 0);
        });
    });
    EXPECT_FALSE(dialogs->pending());
}

// The other user processes the return while this one waits for the lock: when
// the wait ends the processing finds the return processed and posts nothing.
TEST_F(DoisOperadores, AProcessingThatWaitedFindsTheReturnProcessedByTheOther)
{
    copiasDoTitulo1000(3000, kLinhas);
    const QString arquivo = arquivoRetorno(detalhes());
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            const QVariantList antes = estado();
            const QVariant retorno = valor("SELECT SEQUENCIAL_RETORNO FROM TORVA_FIN.LOG_RETORNO");
            outroTrabalhando();
            // While this session waits, the other ends its run: the return is processed.
            struct Outro {
                kel::db::Connection* c;
                QVariant retorno;
                int chamadas = 0;
            } fim{&outro, retorno};
            sqlite3_busy_handler(
                db().handle(),
                [](void* p, int) -> int {
                    auto* o = static_cast<Outro*>(p);
                    if (o->chamadas++ == 0) {
                        o->c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.LOG_RETORNO SET PROCESSADO = 1 WHERE SEQUENCIAL_RETORNO = :1"),
                                      {o->retorno});
                        o->c->Commit();
                    }
                    return 1;
                },
                &fim);
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("já foi processado"));
            EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
            EXPECT_FALSE(dialogs->pending());
            EXPECT_GT(fim.chamadas, 0) << "the processing never waited for the other";
            db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
            const QVariantList depois = estado();
            EXPECT_EQ(depois.mid(0, 6), antes.mid(0, 6));
            EXPECT_EQ(depois[6].toInt(), 1);   // the other's run
        });
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), 0);
}

// Between the question about settled titles and the processing's lock,
// another user changes the receipts of the return's titles: the other holds
// the lock, and makes its change and commits while this session waits for
// it. Under the lock the processing finds each title's open value as it is
// now: any change of what the title owes since its line was completed (a
// receipt added, also in place of one removed so that their count stays,
// an invoice's, one removed) stops it, naming the title, its line and its
// open value then and now, and nothing is posted; the title's lines are
// completed again from it as it now stands. A receipt of a title the return
// does not name changes nothing of it: the run posts every line, each from
// the split of its title as it stands, and every title ends paid once, in
// full. (The receipts are partial: a title they settled would meet the
// question.)
TEST_F(DoisOperadores, AReceiptChangedAtTheLockStopsTheRunNamingTheTitleWithItsOpenValueThenAndNow)
{
    copiasDoTitulo1000(3000, kLinhas);
    const QString arquivo = arquivoRetorno(detalhes());
    // Earlier partial payments of two titles, before anything of the return.
    for (const int titulo : {3005, 3006})
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                                    "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:1, :2, SYSDATE, 10, 10)"),
                     {titulo + 6000, titulo});   // 9005, 9006
    const QString recebimento = QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, "
                                               "SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO, VALOR_LIQUIDO) "
                                               "VALUES (%1, %2, SYSDATE, 12.5, 12.5)");
    const struct Caso {
        const char* nome;
        QStringList doOutro;   // what the other user commits at the lock
        int titulo;            // the title named when the run stops; 0: the run goes on
        const char* antes;     // its open value when its line was completed, and now
        const char* agora;
    } casos[] = {
        {"a receipt added", {recebimento.arg(9100).arg(3010)}, 3010, "150,00", "137,50"},
        {"a receipt removed and another added",
         {QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = 9006"), recebimento.arg(9101).arg(3006)},
         3006, "140,00", "137,50"},
        {"an invoice's receipt added",
         {QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
                         "VALOR_BRUTO, VALOR_LIQUIDO) VALUES (77, 3012, 123.45, 123.45)")},
         3012, "150,00", "26,55"},
        {"a receipt removed", {QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = 9005")}, 3005,
         "140,00", "150,00"},
        {"a receipt of a title outside the return", {recebimento.arg(9102).arg(1000)}, 0, nullptr, nullptr},
    };
    // The title's line as completed: its open value, gross and surcharge, in cents.
    const auto divisaoDaLinha = [&](int titulo) {
        QList<qint64> r;
        for (const QVariant& v : db().ExecSQLFirstRow(QStringLiteral("SELECT VALOR_TITULO, VALOR_BRUTO, VALOR_ACRESCIMO "
                                                                     "FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_TITULO_RECEBER = :1"),
                                                      {titulo}))
            r << qRound64(v.toDouble() * 100);
        return r;
    };
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
            // The list's row is written now, as leaving the account does:
            // the other's lock is then first met by the processing's own
            // transaction, after the question.
            kel::retorno::GravaLinhaDaLista(lista.Main_CDS);
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.nome);
                const qint64 antes = valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toLongLong();
                outroTrabalhando();
                struct Outro {
                    kel::db::Connection* c;
                    const QStringList* sql;
                    int chamadas = 0;
                } fim{&outro, &c.doOutro};
                sqlite3_busy_handler(
                    db().handle(),
                    [](void* p, int) -> int {
                        auto* o = static_cast<Outro*>(p);
                        if (o->chamadas++ == 0) {
                            for (const QString& sql : *o->sql)
                                o->c->ExecSQL(sql);
                            o->c->Commit();
                        }
                        return 1;
                    },
                    &fim);
                const qint64 depoisDoOutro = antes + c.doOutro.filter(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO")).size()
                                             - c.doOutro.filter(QStringLiteral("DELETE")).size();
                if (c.titulo == 0) {
                    processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
                    EXPECT_GT(fim.chamadas, 0) << "the processing never waited for the other";
                    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toLongLong(), depoisDoOutro + kLinhas);
                    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), kLinhas);
                    EXPECT_EQ(valor("SELECT NVL(MAX(PROCESSADO), 0) FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
                } else {
                    const QVariant linha = valor("SELECT MIN(LINHA) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_TITULO_RECEBER = :1",
                                                 {c.titulo});
                    dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
                    dialogs->answerMessage(
                        kel::ui::mrOK,
                        QStringLiteral("\rTítulo NF%1 (Chave Tít %1, linha %2 do retorno): valor em aberto de R$ %3 na linha, R$ %4 agora\r"
                                       "Nada foi processado. As linhas desses títulos foram completadas de novo com os valores atuais")
                            .arg(c.titulo)
                            .arg(linha.toInt())
                            .arg(QLatin1String(c.antes), QLatin1String(c.agora)));
                    EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
                    EXPECT_FALSE(dialogs->pending());
                    EXPECT_GT(fim.chamadas, 0) << "the processing never waited for the other";
                    // Only the other user's change is kept, and the title's
                    // line completed again: the split of what it owes now.
                    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toLongLong(), depoisDoOutro);
                    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 0);
                    EXPECT_EQ(valor("SELECT NVL(MAX(PROCESSADO), 0) FROM TORVA_FIN.LOG_RETORNO").toInt(), 0);
                    const qint64 agora = QString::fromLatin1(c.agora).remove(QLatin1Char(',')).toLongLong();
                    EXPECT_EQ(divisaoDaLinha(c.titulo), (QList<qint64>{agora, agora, 15000 - agora}));
                    EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
                }
                EXPECT_FALSE(outro.InTransaction());
                db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
            }
        });
    });
    EXPECT_FALSE(dialogs->pending());
    // Every title of the return paid once, in full, never above its value.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER BETWEEN 3000 AND 3019 "
                    "AND T.DATA_BAIXA IS NOT NULL AND TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) = 0 "
                    "AND (SELECT SUM(R.VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_TITULO R WHERE R.SEQUENCIAL_TITULO_RECEBER = "
                    "T.SEQUENCIAL_TITULO_RECEBER) + NVL((SELECT SUM(F.VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_FATURA F "
                    "WHERE F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), 0) = T.VALOR"),
              kLinhas);
}

// --- Two processes -------------------------------------------------------------------

// The child: the library on the parent's database, the return processed
// through the windows. KEL_DOIS_MODO: "segura" holds its run after the first
// line until the parent's file "liberar" appears (and says so with "dentro");
// "bloqueado" waits briefly for the lock and must read the message; "depois"
// finds the return processed.
void processaNoFilho()
{
    const QString banco = qEnvironmentVariable("KEL_DOIS_BANCO");
    const QString modo = qEnvironmentVariable("KEL_DOIS_MODO");
    const QDir sinais(qEnvironmentVariable("KEL_DOIS_SINAIS"));
    testsupport::ScriptedDialogsGuard dialogs;
    processaRetornoDoBanco(dialogs, banco, modo == QStringLiteral("bloqueado") ? 50 : 0, [&](TF_ArquivoRetornoDetalhe& d) {
        if (modo == QStringLiteral("segura"))
            d.AoProcessarLinha = [&](int, int feitas) {
                if (feitas != 1)
                    return;
                QFile(sinais.filePath(QStringLiteral("dentro"))).open(QIODevice::WriteOnly);
                for (int k = 0; k < 6000 && !QFile::exists(sinais.filePath(QStringLiteral("liberar"))); ++k)
                    QThread::msleep(20);
            };
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
        if (modo == QStringLiteral("segura"))
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
        else if (modo == QStringLiteral("bloqueado"))
            dialogs->answerMessage(kel::ui::mrOK, QString::fromUtf8(kOutroUsuario));
        else
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("já foi processado"));
        kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); });
    });
    for (const auto& m : dialogs->shown)
        if (m.kind == QLatin1String("message"))
            std::printf("mensagem: %s\n", m.text.toUtf8().constData());
}

// The child half exists only in the processes the test starts.
const bool filhoRegistrado = registraFilho("KEL_DOIS_BANCO", "DoisOperadoresFilho", "Processa", processaNoFilho);

class DoisProcessos : public DoisOperadores {
protected:
    void inicia(QProcess& p, const QString& modo)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KEL_DOIS_BANCO"), database);
        env.insert(QStringLiteral("KEL_DOIS_MODO"), modo);
        env.insert(QStringLiteral("KEL_DOIS_SINAIS"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DoisOperadoresFilho.*")});
    }
    void termina(QProcess& p, const char* quem)
    {
        EXPECT_TRUE(p.waitForFinished(180000)) << quem;
        const QByteArray saida = p.readAll();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << quem;
        EXPECT_EQ(p.exitCode(), 0) << quem << ": " << saida.right(3000).toStdString();
    }
};

// Two processings of one return in two processes: the one that holds the
// lock posts every line; the other, whose wait runs out, reads the message and
// posts nothing; a third, after the first, finds the return processed.
TEST_F(DoisProcessos, TwoProcessingsOfOneReturnPostItOnce)
{
    copiasDoTitulo1000(3000, kLinhas);
    const QString arquivo = arquivoRetorno(detalhes());
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) { importa(d, arquivo); });
    });
    const QVariantList antes = estado();

    QProcess primeiro;
    inicia(primeiro, QStringLiteral("segura"));
    const QString dentro = QDir(dir.path()).filePath(QStringLiteral("dentro"));
    for (int k = 0; k < 9000 && !QFile::exists(dentro) && primeiro.state() != QProcess::NotRunning; ++k)
        primeiro.waitForFinished(20);
    ASSERT_TRUE(QFile::exists(dentro)) << primeiro.readAll().right(3000).toStdString();

    // The first holds the lock in the middle of its run.
    QProcess segundo;
    inicia(segundo, QStringLiteral("bloqueado"));
    termina(segundo, "second");
    EXPECT_EQ(estado(), antes);

    QFile(QDir(dir.path()).filePath(QStringLiteral("liberar"))).open(QIODevice::WriteOnly);
    termina(primeiro, "first");

    QProcess terceiro;
    inicia(terceiro, QStringLiteral("depois"));
    termina(terceiro, "third");

    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT SEQUENCIAL_TITULO_RECEBER) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM").toInt(), kLinhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO").toInt(), 1);
}

} // namespace
