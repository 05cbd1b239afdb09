// The headless remittance road with the database's disk failing at each call
// of its file layer in turn (a read, a write, a flush, a lock, a file that
// cannot be opened), from the list's opening to the road's last check. The
// recording's commit splits the calls in two: before it the road stops with
// nothing recorded as sent and no file left; once it has committed the
// remittance is sent with its whole file, the road ends normally, and no box
// or line says "nada foi gravado". Nothing crashes, and a road never goes on
// past a step that failed.
#include "RemessaWindows.h"
#include "host/DemoRoad.h"
#include "host/Library.h"
#include "platform/db/Connection.h"
#include "support/FalhaDoMotor.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

// The engine's file layer wrapped before the library connects.
struct ComFalhaDoMotor {
    testsupport::FalhaDoMotor falha;
};

class EstradaComFalhas : protected ComFalhaDoMotor, public RemessaWindowsTest {
protected:
    struct Execucao {
        bool terminou = false;   // ended normally (the host exits 0)
        QString erro;            // the HostError it stopped with (the host exits 1)
        QStringList linhas;      // what it printed
        bool diz(const QString& trecho) const
        {
            for (const QString& l : linhas)
                if (l.contains(trecho))
                    return true;
            return false;
        }
    };
    Execucao roda()
    {
        Execucao e;
        try {
            kel::host::RoteiroRemessa(saida, [&e](const QString& l) { e.linhas << l; });
            e.terminou = true;
        } catch (const kel::host::HostError& x) {
            e.erro = x.message();
        } catch (const std::exception& x) {
            e.erro = QString::fromUtf8(x.what());
        }
        return e;
    }
    // The database as it was before the first road, under the open connection.
    void restaura()
    {
        sqlite3* limpo = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copiaLimpa).constData(), &limpo, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_backup* b = sqlite3_backup_init(db().handle(), "main", limpo, "main");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
        sqlite3_backup_finish(b);
        sqlite3_close(limpo);
        for (const QString& f : QDir(saida).entryList(QDir::Files))
            QFile::remove(QDir(saida).filePath(f));
    }
    int enviadas() { return conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.REMESSA WHERE DATA_ENVIO IS NOT NULL")); }

    QString saida = dir.filePath(QStringLiteral("remessas"));
    QString copiaLimpa = dir.filePath(QStringLiteral("limpo.db"));
};

TEST_F(EstradaComFalhas, EveryCallOfTheRoadFailedInTurnStopsItBeforeTheRecordingOrWarnsAfterIt)
{
    ASSERT_TRUE(QFile::copy(database, copiaLimpa));
    const int enviadasAntes = enviadas();

    // The road on a sound disk: what every run after the recording's commit
    // must leave, and the calls it makes.
    falha.desarma();
    const Execucao sa = roda();
    ASSERT_TRUE(sa.terminou) << sa.erro.toStdString();
    const QStringList arquivos = QDir(saida).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    const QByteArray conteudo = testsupport::readFile(QDir(saida).filePath(arquivos.first()));
    ASSERT_EQ(enviadas(), enviadasAntes + 1);
    int chamadas[testsupport::kOperacoesDoMotor];
    for (int i = 0; i < testsupport::kOperacoesDoMotor; ++i)
        chamadas[i] = falha.chamadas(testsupport::OperacaoDoMotor(i));

    const struct {
        const char* nome;
        testsupport::OperacaoDoMotor operacao;
        int codigo;
    } falhas[] = {{"a read", testsupport::OperacaoDoMotor::Le, SQLITE_IOERR_READ},
                  {"a write", testsupport::OperacaoDoMotor::Grava, SQLITE_IOERR_WRITE},
                  {"a flush", testsupport::OperacaoDoMotor::Sincroniza, SQLITE_IOERR_FSYNC},
                  {"a lock", testsupport::OperacaoDoMotor::Bloqueia, SQLITE_IOERR_LOCK},
                  {"a file that cannot be opened", testsupport::OperacaoDoMotor::Abre, SQLITE_CANTOPEN}};
    int antesDaGravacao = 0, depoisDaGravacao = 0;
    // Runs that met the warning of the instructions' refresh after their
    // link, and of the titles' type after the recording.
    int refrescoDasInstrucoes = 0, tipoDosTitulos = 0;
    for (const auto& f : falhas) {
        const int n = chamadas[int(f.operacao)];
        for (int vez = 1; vez <= n; ++vez) {
            SCOPED_TRACE(std::string(f.nome) + ", call " + std::to_string(vez) + " of " + std::to_string(n));
            restaura();
            falha.arma(f.operacao, f.codigo, vez);
            const Execucao e = roda();
            const bool disparou = falha.disparou();
            falha.desarma();
            if (!disparou)
                continue;   // (this run met the cache where the sound one read)
            const QStringList agora = QDir(saida).entryList(QDir::Files);
            if (enviadas() == enviadasAntes + 1) {
                // After the recording's commit: the road's whole file, a
                // normal end, and nothing said about nothing kept.
                ++depoisDaGravacao;
                refrescoDasInstrucoes += e.diz(QStringLiteral("Mas a tela não pôde ser atualizada")) ? 1 : 0;
                tipoDosTitulos += e.diz(QStringLiteral("Mas o tipo de remessa dos títulos não pôde ser atualizado")) ? 1 : 0;
                EXPECT_TRUE(e.terminou) << e.erro.toStdString();
                EXPECT_TRUE(e.diz(QStringLiteral("Processo de Geração do Arquivo concluído!")));
                EXPECT_FALSE(e.diz(QStringLiteral("nada foi gravado"))) << e.linhas.join(QLatin1Char('\n')).toStdString();
                ASSERT_EQ(agora, arquivos);
                EXPECT_EQ(testsupport::readFile(QDir(saida).filePath(arquivos.first())), conteudo);
            } else {
                // Before it: the road stopped, nothing sent, no file, and no
                // "concluído" for what was not recorded.
                ++antesDaGravacao;
                EXPECT_FALSE(e.terminou);
                EXPECT_FALSE(e.erro.isEmpty());
                EXPECT_EQ(enviadas(), enviadasAntes);
                EXPECT_FALSE(e.diz(QStringLiteral("concluído"))) << e.linhas.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(agora, QStringList()) << e.linhas.join(QLatin1Char('\n')).toStdString();
            }
            // No instruction is linked to a remittance that does not exist.
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_REMESSA IS NOT NULL"
                                           " AND NOT EXISTS (SELECT 1 FROM TORVA_FIN.REMESSA R"
                                           " WHERE R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA)")),
                      0);
            EXPECT_EQ(F_ArquivoRemessa, nullptr);
        }
    }
    EXPECT_GT(antesDaGravacao, 0);
    EXPECT_GT(depoisDaGravacao, 0);
    EXPECT_GT(refrescoDasInstrucoes, 0);
    EXPECT_GT(tipoDosTitulos, 0);
    // The disk sound again: the road goes through whole.
    restaura();
    const Execucao ultima = roda();
    EXPECT_TRUE(ultima.terminou) << ultima.erro.toStdString();
    EXPECT_EQ(enviadas(), enviadasAntes + 1);
    EXPECT_EQ(testsupport::readFile(QDir(saida).filePath(arquivos.first())), conteudo);
}

// The undo of a sent remittance with the disk failing at each call of the
// road to it in turn: once the undo has committed, nothing its step shows
// says that nothing was kept.
TEST_F(EstradaComFalhas, EveryCallOfAnUndoFailedInTurnNeverHidesAKeptUndo)
{
    // A sent remittance of the account, and the database as it then is.
    double chave = 0;
    contaComDiretorio(10);
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        novaRemessa(lista, [&](TF_ArquivoRemessaDetalhe& detalhe) {
            chave = lista.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_REMESSA")).AsFloat();
            nomeArquivoModal([](TF_ArquivoRemessaDetalheArquivo& d) { d.B_OK->click(); });
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Geração do Arquivo concluído!"));
            detalhe.b_Enviar->click();
        });
    });
    const auto enviada = [&] {
        return !valor(QStringLiteral("SELECT DATA_ENVIO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = :1"), {chave}).isNull();
    };
    ASSERT_FALSE(dialogs->pending());
    ASSERT_TRUE(enviada());
    ASSERT_TRUE(QFile::copy(database, copiaLimpa));
    dialogs->onUnexpected = [](const QString&) {};
    QStringList doPasso;   // the boxes the undo's own step showed
    const auto desfaz = [&] {
        dialogs->shown.clear();
        doPasso.clear();
        listaModal([&](TF_ArquivoRemessa& lista) {
            kel::ui::guarded([&] { escolheConta(lista, QStringLiteral("12345")); });
            if (!lista.Main_CDS->Active() || !lista.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_REMESSA"), chave))
                return;
            detalheModal([&](TF_ArquivoRemessaDetalhe& detalhe) {
                dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja desfazer essa remessa ?"));
                const qsizetype antes = dialogs->shown.size();
                kel::ui::guarded([&] { detalhe.b_cancelaClick(); });
                for (qsizetype i = antes; i < dialogs->shown.size(); ++i)
                    if (dialogs->shown[i].kind == QLatin1String("message"))
                        doPasso << dialogs->shown[i].text;
            });
            lista.B_Altera->click();
        });
        dialogs->discardPending();
    };
    // (counted on the database restored, as every run below starts)
    restaura();
    falha.desarma();
    desfaz();
    ASSERT_FALSE(enviada());
    int chamadas[testsupport::kOperacoesDoMotor];
    for (int i = 0; i < testsupport::kOperacoesDoMotor; ++i)
        chamadas[i] = falha.chamadas(testsupport::OperacaoDoMotor(i));

    int desfeitas = 0, avisos = 0;
    for (const auto& [operacao, codigo] : {std::pair{testsupport::OperacaoDoMotor::Le, SQLITE_IOERR_READ},
                                           std::pair{testsupport::OperacaoDoMotor::Grava, SQLITE_IOERR_WRITE},
                                           std::pair{testsupport::OperacaoDoMotor::Bloqueia, SQLITE_IOERR_LOCK}}) {
        for (int vez = 1; vez <= chamadas[int(operacao)]; ++vez) {
            SCOPED_TRACE("operation " + std::to_string(int(operacao)) + ", call " + std::to_string(vez));
            restaura();
            falha.arma(operacao, codigo, vez);
            desfaz();
            falha.desarma();
            if (!enviada()) {
                ++desfeitas;
                for (const QString& c : doPasso) {
                    EXPECT_FALSE(c.contains(QStringLiteral("nada foi gravado"))) << c.toStdString();
                    avisos += c.contains(QStringLiteral("foi desfeita")) ? 1 : 0;
                }
            }
            EXPECT_EQ(F_ArquivoRemessa, nullptr);
        }
    }
    EXPECT_GT(desfeitas, 0);
    EXPECT_GT(avisos, 0);
}

} // namespace
