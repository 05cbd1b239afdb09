// A failure of the database itself in the middle of a return's step: a full
// disk during the import or the processing, a damaged page met during the
// import, and a disk that fails a read, a write, a flush or a lock, a file
// that cannot be opened or memory run out, injected under either step. The operator's error box says it in Portuguese (the file named,
// never the engine's words, the damaged bytes or a sequence), and nothing of
// the step is kept; with room again the same step goes through whole.
#include "CaminhoRetorno.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/GravadoSemTela.h"
#include "support/FalhaDoMotor.h"
#include <QFileInfo>
#include <QProgressBar>
#include <QToolButton>
#include <sqlite3.h>
#include <functional>

using namespace workbenchtest;

namespace {

constexpr int kLinhas = 100;

class FalhaDoBanco : public CaminhoRetornoTest {
protected:
    QString arquivoDeCemLinhas()
    {
        copiasDoTitulo1000(2000, kLinhas);
        QList<DetalheRetorno> detalhes;
        for (int k = 2000; k < 2000 + kLinhas; ++k) {
            DetalheRetorno d;
            d.seuNumero = "0000000010" + QByteArray::number(k).rightJustified(15, '0');
            d.nossoNumero = QByteArray::number(k).rightJustified(11, '0');
            detalhes << d;
        }
        return arquivoRetorno(detalhes);
    }
    // What an import and a processing may change. The lines' keys tell an
    // import kept again from one undone: the same file imported again counts
    // the same, under new keys.
    QVariantList estado()
    {
        return {valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO"),
                valor("SELECT SUM(ID_ARQUIVO_RETORNO) FROM TORVA_FIN.ARQUIVO_RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NOT NULL OR NVL(REJEITADO, 0) <> 0"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO"),
                valor("SELECT SUM(NVL(PROCESSADO, 0)) + 10 * SUM(NVL(IMPORTADOS, 0)) + 100 * SUM(NVL(REJEITADOS, 0)) FROM TORVA_FIN.LOG_RETORNO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.RETORNO WHERE ARQUIVO_RETORNO IS NOT NULL"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO")};
    }
    // The file may grow by `paginas` pages more (besides its free pages).
    void discoCheio(int paginas) { ASSERT_TRUE(testsupport::limitGrowth(db().handle(), paginas)); }
    void discoLivre() { testsupport::noGrowthLimit(db().handle()); }
    // The database file as the connection names it.
    QString banco() const { return QFileInfo(database).canonicalFilePath(); }
    // The last box shown: the error the step ended with. Besides the file's
    // name it holds none of the engine's words and no byte of its own.
    QString caixaDeErro()
    {
        if (dialogs->shown.isEmpty())
            return {};
        const auto& caixa = dialogs->shown.last();
        EXPECT_EQ(caixa.kind, QStringLiteral("message"));
        const QString semArquivo = QString(caixa.text).remove(banco());
        for (const char* palavra : {"database", "disk", "full", "malformed", "image", "SQ_", "Sequência", "Problemas"})
            EXPECT_FALSE(semArquivo.contains(QLatin1String(palavra), Qt::CaseInsensitive)) << palavra << ": " << caixa.text.toStdString();
        for (const QChar ch : semArquivo)
            EXPECT_TRUE(ch.isPrint() || ch == u'\r') << caixa.text.toStdString();
        return caixa.text;
    }
    // After the step ran again on a sound database: every line of the file
    // stored (or posted), no error row, no answer of the script left.
    void importadoInteiro()
    {
        EXPECT_FALSE(dialogs->pending());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO").toInt(), kLinhas);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
    }
    void processadoInteiro()
    {
        EXPECT_FALSE(dialogs->pending());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO").toInt(), kLinhas);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO").toInt(), 0);
    }
    // An import of `arquivo` into a return holding `linhas` lines that ends
    // in the error box (its text given back): the database is as `antes`
    // says, the window shows the lines it held and no error rows.
    // Over earlier lines the window first asks whether to replace them, unless
    // the failure comes before the question: then the error box is all it shows.
    // `aoTerminar` runs as soon as the click returns, before the test reads
    // the database.
    QString importaSemGravar(TF_ArquivoRetornoDetalhe& d, const QString& arquivo, int linhas, const QVariantList& antes,
                             const std::function<void()>& aoTerminar = {})
    {
        dialogs->shown.clear();
        if (linhas > 0)
            dialogs->answerMessage(kel::ui::mrYes);
        dialogs->answerOpen(arquivo);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("nada foi gravado"));
        d.B_ImportarArquivo->click();
        if (aoTerminar)
            aoTerminar();
        if (linhas > 0 && !dialogs->shown.isEmpty() && !dialogs->shown.first().text.contains(QStringLiteral("Deseja realmente sobrepor")))
            EXPECT_EQ(dialogs->shown.size(), 1);
        else
            EXPECT_FALSE(dialogs->pending());
        dialogs->discardPending();
        const QString caixa = caixaDeErro();
        EXPECT_EQ(estado(), antes);
        EXPECT_EQ(d.cdsRetorno.RecordCount(), linhas);
        EXPECT_EQ(d.cdsErros.RecordCount(), 0);
        return caixa;
    }
    // A processing that ends in the error box (its text given back): nothing
    // posted, and the return may be processed again.
    QString processaSemGravar(TF_ArquivoRetornoDetalhe& d, const QVariantList& antes)
    {
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("nada foi gravado"));
        EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
        EXPECT_FALSE(dialogs->pending());
        dialogs->discardPending();
        const QString caixa = caixaDeErro();
        EXPECT_EQ(estado(), antes);
        EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
        return caixa;
    }
};

// The engine's file layer wrapped before the library connects, so that a
// failure can be injected under the connection the windows use.
struct ComFalhaDoMotor {
    testsupport::FalhaDoMotor falha;
};

class FalhaDoArquivoDoBanco : protected ComFalhaDoMotor, public FalhaDoBanco {
protected:
    // The box the step ended with, for the failure `f` injected into it.
    void conferido(const testsupport::FalhaDoArquivo& f, const QString& caixa)
    {
        EXPECT_TRUE(falha.disparou());
        EXPECT_EQ(caixa, f.texto(banco()));
        testsupport::semPalavrasDoMotor(QString(caixa).remove(banco()));
        falha.desarma();
    }
    // The calls of the file layer of each kind since the last arma or
    // desarma, and how many of them had been made when the last COMMIT of
    // the connection ended.
    struct Chamadas {
        int total[testsupport::kOperacoesDoMotor] = {};
        int ateOCommit[testsupport::kOperacoesDoMotor] = {};
    };
    // Runs `passo` counting its calls (none fails).
    Chamadas contadas(const std::function<void()>& passo)
    {
        struct Contagem {
            testsupport::FalhaDoMotor* falha;
            Chamadas chamadas;
        } contagem{&falha, {}};
        const auto aoTerminar = [](unsigned, void* ctx, void* p, void*) {
            auto* c = static_cast<Contagem*>(ctx);
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
            if (sql && QByteArray(sql).trimmed().toUpper() == "COMMIT")
                for (int i = 0; i < testsupport::kOperacoesDoMotor; ++i)
                    c->chamadas.ateOCommit[i] = c->falha->chamadas(testsupport::OperacaoDoMotor(i));
            return 0;
        };
        falha.desarma();
        sqlite3_trace_v2(db().handle(), SQLITE_TRACE_PROFILE, aoTerminar, &contagem);
        passo();
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        for (int i = 0; i < testsupport::kOperacoesDoMotor; ++i)
            contagem.chamadas.total[i] = falha.chamadas(testsupport::OperacaoDoMotor(i));
        return contagem.chamadas;
    }
};

} // namespace

TEST_F(FalhaDoBanco, AFullDiskDuringTheImportKeepsNothingAndSaysSo)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            const QVariantList antes = estado();
            // Room for the first lines, not for the whole file.
            discoCheio(3);
            EXPECT_EQ(importaSemGravar(d, arquivo, 0, antes), kel::db::DiskFullError::text(banco()));
            // Room again: the same import, run again, stores the whole file.
            discoLivre();
            importa(d, arquivo);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
        });
    });
    importadoInteiro();
}

TEST_F(FalhaDoBanco, AFullDiskDuringTheProcessingPostsNothingAndSaysSo)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
            const QVariantList antes = estado();
            discoCheio(0);
            EXPECT_EQ(processaSemGravar(d, antes), kel::db::DiskFullError::text(banco()));
            // Room again: the same return is processed whole.
            discoLivre();
            processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
        });
    });
    processadoInteiro();
}

TEST_F(FalhaDoBanco, ADamagedPageMetDuringTheImportNamesTheFileNotASequence)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            const QVariantList antes = estado();
            // The sequences' page goes bad under the open connection.
            ASSERT_TRUE(testsupport::damageTable(database, QStringLiteral("SYS$SEQUENCES")));
            EXPECT_EQ(importaSemGravar(d, arquivo, 0, antes), kel::db::DamagedDatabaseError::text(banco()));
        });
    });
}

// A disk that fails a read, a write, a flush or a lock, a journal that cannot
// be opened, memory run out, at any of the calls an import over a return's
// earlier lines makes: the import stops there (no line is at fault), tells
// the failure naming the database file, and keeps the earlier lines as they
// were. Once its commit has ended the import makes no call of the file layer
// at all (the window shows what the transaction read), so that no failure of
// the database can reach the operator as "nada foi gravado" of an import
// that was kept.
TEST_F(FalhaDoArquivoDoBanco, ADiskErrorAFileThatCannotBeOpenedOrMemoryRunOutDuringTheImportKeepsNothing)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
            const auto sobrepoe = [&] {
                dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente sobrepor"));
                importa(d, arquivo);
                EXPECT_FALSE(dialogs->pending());
                EXPECT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
            };
            // A sound import over the first, then another: the calls of the
            // file layer the second makes are the ones every later import
            // makes (the first also reads a page of the file that the later
            // ones find in the engine's cache).
            sobrepoe();
            const Chamadas chamadas = contadas(sobrepoe);
            const QVariantList antes = estado();
            for (int i = 0; i < testsupport::kOperacoesDoMotor; ++i)
                EXPECT_EQ(chamadas.total[i], chamadas.ateOCommit[i]) << "calls of kind " << i << " after the commit";
            // Every call of each kind, failed in turn; each comes inside the
            // click (before the test reads the database again).
            for (const testsupport::FalhaDoArquivo& f : testsupport::falhasDoArquivo()) {
                const int n = chamadas.total[int(f.operacao)];
                EXPECT_GT(n, 0) << f.nome;
                for (int vez = 1; vez <= n; ++vez) {
                    SCOPED_TRACE(std::string(f.nome) + ", call " + std::to_string(vez) + " of " + std::to_string(n));
                    falha.arma(f.operacao, f.codigo, vez);
                    importaSemGravar(d, arquivo, kLinhas, antes, [&] { conferido(f, caixaDeErro()); });
                }
            }
            // The disk sound again: the same import goes through whole.
            sobrepoe();
            EXPECT_NE(estado(), antes);
        });
    });
    importadoInteiro();
}

// The same failures at the processing's first call of the file layer of each
// kind: nothing is posted, the return can be processed again, and is, whole,
// once the disk is sound.
TEST_F(FalhaDoArquivoDoBanco, ADiskErrorAFileThatCannotBeOpenedOrMemoryRunOutDuringTheProcessingPostsNothing)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
            const QVariantList antes = estado();
            for (const testsupport::FalhaDoArquivo& f : testsupport::falhasDoArquivo()) {
                SCOPED_TRACE(f.nome);
                falha.arma(f.operacao, f.codigo);
                conferido(f, processaSemGravar(d, antes));
            }
            processa(d, QStringLiteral("Foram processadas %1 linhas.").arg(kLinhas));
        });
    });
    processadoInteiro();
}

// A flush that fails as the processing commits: nothing is kept, and the
// return list's row shows what the database holds, without the counters the
// run had put on it (closing the window asks nothing about it).
TEST_F(FalhaDoArquivoDoBanco, ACommitThatFailsLeavesTheListsRowAsTheDatabaseHoldsIt)
{
    const QString arquivo = arquivoDeCemLinhas();
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kLinhas);
            const QVariantList antes = estado();
            const QVariant situacao = lista.Main_CDS->FieldByName(QStringLiteral("SITUACAO")).Value();
            // The run's first flush is its commit's.
            falha.arma(testsupport::OperacaoDoMotor::Sincroniza, SQLITE_IOERR_FSYNC);
            EXPECT_EQ(processaSemGravar(d, antes), kel::db::DiskIoError::text(banco()));
            EXPECT_TRUE(falha.disparou());
            falha.desarma();
            EXPECT_FALSE(d.processamentoGravado);
            EXPECT_EQ(lista.Main_CDS->State(), kel::data::DataSetState::Browse);
            EXPECT_EQ(lista.Main_CDS->ChangeCount(), 0);
            EXPECT_EQ(lista.Main_CDS->FieldByName(QStringLiteral("SITUACAO")).Value(), situacao);
        });
    });
}

// A disk that fails a read, a write, a flush or a lock, a journal that cannot
// be opened, memory run out, at each call the window makes once the
// processing has committed (the lines' refresh, the list's row): the
// processing stays whole, and the operator reads that it was recorded and why
// the screen could not be brought up to date, never that nothing was kept;
// the window then shows what the database holds. Each call is failed on a
// return of its own (titles of their own), so that every run posts afresh.
TEST_F(FalhaDoArquivoDoBanco, AFailureAfterTheProcessingsCommitKeepsItWholeAndTellsItAsKept)
{
    constexpr int kPorRetorno = 4;
    int primeiro = 3000;
    int falhasDepoisDoCommit = 0;
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        for (const testsupport::FalhaDoArquivo& f : testsupport::falhasDoArquivo()) {
            // From the first call after the commit on, until the run makes no more.
            for (int vez = 1;; ++vez) {
                SCOPED_TRACE(std::string(f.nome) + ", call " + std::to_string(vez) + " after the commit");
                copiasDoTitulo1000(primeiro, kPorRetorno);
                const QString arquivo = arquivoRetorno(detalhesDasCopias(primeiro, kPorRetorno));
                const QString titulos = QStringLiteral("SEQUENCIAL_TITULO_RECEBER BETWEEN %1 AND %2").arg(primeiro).arg(primeiro + kPorRetorno - 1);
                primeiro += kPorRetorno;
                bool disparou = false;
                novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
                    importa(d, arquivo);
                    ASSERT_EQ(d.cdsRetorno.RecordCount(), kPorRetorno);
                    d.AoMudarFase = [&](const QString& fase) {
                        if (fase == QStringLiteral("Atualizando a tela..."))
                            falha.arma(f.operacao, f.codigo, vez);
                    };
                    dialogs->shown.clear();
                    dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
                    dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!"));
                    EXPECT_TRUE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
                    disparou = falha.disparou();
                    falha.desarma();
                    d.AoMudarFase = nullptr;
                    EXPECT_FALSE(dialogs->pending());
                    dialogs->discardPending();
                    // Kept whole, whatever the screen met.
                    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ") + titulos), kPorRetorno);
                    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE PROCESSADO = 1 AND SEQUENCIAL_RETORNO = :1"),
                                    {d.SequencialRetorno()}),
                              1);
                    EXPECT_TRUE(d.processamentoGravado);
                    ASSERT_EQ(dialogs->shown.size(), 2);
                    const QString caixa = dialogs->shown.last().text;
                    EXPECT_FALSE(caixa.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << caixa.toStdString();
                    EXPECT_FALSE(caixa.contains(QStringLiteral("novamente"), Qt::CaseInsensitive)) << caixa.toStdString();
                    if (disparou) {
                        // The failure's reason, naming the database file, after what was kept.
                        EXPECT_EQ(caixa, kel::ui::textoGravadoSemTela(
                                             QStringLiteral("Processamento concluído!\rForam processadas %1 linhas e o "
                                                            "processamento foi gravado")
                                                 .arg(kPorRetorno),
                                             std::make_exception_ptr(kel::db::EngineFailure(f.texto(banco())))));
                        EXPECT_TRUE(caixa.contains(banco())) << caixa.toStdString();
                        EXPECT_TRUE(caixa.contains(QStringLiteral("a tela não pôde ser atualizada"))) << caixa.toStdString();
                        EXPECT_EQ(dialogs->shown.last().icon, kel::ui::MsgIcon::Warning);
                    } else {
                        EXPECT_EQ(caixa, QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(kPorRetorno));
                    }
                    // The window shows what the database holds: every line
                    // posted, nothing left to process.
                    EXPECT_EQ(d.cdsRetorno.RecordCount(), kPorRetorno);
                    for (d.cdsRetorno.First(); !d.cdsRetorno.Eof(); d.cdsRetorno.Next())
                        EXPECT_EQ(d.cdsRetorno.FieldByName(QStringLiteral("DESC_SITUACAO")).AsString(), QStringLiteral("OK"));
                    EXPECT_FALSE(d.B_ProcessarRetorno->isEnabled());
                    EXPECT_FALSE(d.barraProgressao->isVisible());
                });
                if (!disparou)
                    break;
                ++falhasDepoisDoCommit;
            }
        }
    });
    // The screen's refresh reads the database after the commit: there were calls to fail.
    EXPECT_GT(falhasDepoisDoCommit, 0);
}

// When the lines cannot be read again after the commit either, the window is
// closed rather than left showing what the run had in memory; the processing
// stays whole and the operator reads that the window was closed.
TEST_F(FalhaDoBanco, AScreenThatCannotBeReadAgainAfterTheCommitIsClosedAndTheRunKept)
{
    constexpr int kPorRetorno = 3;
    copiasDoTitulo1000(3000, kPorRetorno);
    const QString arquivo = arquivoRetorno(detalhesDasCopias(3000, kPorRetorno));
    const auto sql = [&](const char* texto) { ASSERT_EQ(sqlite3_exec(db().handle(), texto, nullptr, nullptr, nullptr), SQLITE_OK) << texto; };
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            ASSERT_EQ(d.cdsRetorno.RecordCount(), kPorRetorno);
            // The accounts' table goes away as the screen is brought up to
            // date: neither the lines' refresh nor their reading again can run.
            d.AoMudarFase = [&](const QString& fase) {
                if (fase == QStringLiteral("Atualizando a tela..."))
                    sql("ALTER TABLE TORVA_FIN__CONTA_CORRENTE RENAME TO KEL_CONTA_FORA");
            };
            dialogs->shown.clear();
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A janela foi fechada"));
            EXPECT_TRUE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
            d.AoMudarFase = nullptr;
            sql("ALTER TABLE KEL_CONTA_FORA RENAME TO TORVA_FIN__CONTA_CORRENTE");
            EXPECT_FALSE(dialogs->pending());
            dialogs->discardPending();
            ASSERT_FALSE(dialogs->shown.isEmpty());
            const QString caixa = dialogs->shown.last().text;
            EXPECT_TRUE(caixa.startsWith(QStringLiteral("Processamento concluído!\rForam processadas 3 linhas e o processamento foi gravado, "
                                                        "mas a tela não pôde ser atualizada depois: ")))
                << caixa.toStdString();
            EXPECT_FALSE(caixa.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << caixa.toStdString();
            EXPECT_TRUE(caixa.endsWith(QStringLiteral("A janela foi fechada; abra-a de novo para ver o que o banco de dados guarda.")))
                << caixa.toStdString();
            EXPECT_FALSE(d.isVisible());
            EXPECT_TRUE(d.processamentoGravado);
        });
    });
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER >= 3000")), kPorRetorno);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE PROCESSADO = 1")), 1);
}
