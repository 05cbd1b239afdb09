// The boleto web service's panel of the return detail window: the file
// uploaded, its result consulted into the web grid, lines marked and deleted.
#include "workbench/remessa/WorkbenchFixture.h"
#include "CaminhoRetorno.h"
#include "standins/ServicoPlugBoletoSimulado.h"
#include "boleto_service/U_PlugBoleto.h"
#include "core/CoreTestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/FalhaDoMotor.h"
#include "support/SondaDasFases.h"
#include "platform/text/Format.h"
#include "workbench/ExibeJanela.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <sqlite3.h>

using namespace workbenchtest;

namespace {

// Drives the return detail window against a simulated boleto service and checks what reaches the
// screen and the database. The fixture ties titles 1000 and 1002 to the service's boletos B1 and
// B2 and adds return 902; a test then shapes the boletos or rows it needs, opens the window
// through `detalhe`, clicks, and queries the tables. The answers to message boxes are queued
// before the click that shows them, because the boxes run inside that click. A consultation turns
// the service's answer into lines of ARQUIVO_RETORNO, and the processing turns those lines into
// receipts and bank movements. The later fixtures add parameters, or a snapshot of the database
// restored between runs.
class RetornoServico : public CaminhoRetornoTest {
protected:
    // Everything here must be in place before a window opens: the service's configuration, the ids
    // on the titles and the return row. The base fixture is already built at this point, so its
    // database and temporary folder can be used.
    RetornoServico()
    {
        // These defaults are held outside the fixture and shared by the whole process. The
        // functions stored in them capture `this`, so they may be called just as long as this
        // object lives; the destructor empties them.
        auto& p = kel::plugboleto::padroes();
        p.configuracao = [this] { return servico.configuracao(); };
        // A wait asked for by the service's code is noted and returns at once, so a test takes no
        // real time and can check how long the wait would have been.
        p.espera = [this](int ms) { esperas.append(ms); };
        p.pastaDados = dir.path();
        // Instruction 21 gets the number that the entry movement carries as its `codigo` in
        // `boletoLiquidado`. The statement after it takes the same number away from the other
        // instructions, so that 2 leads to one instruction.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 2 WHERE CODIGO_INSTRUCAO_COBRANCA = 21"));
        // The service's movement 2 is the confirmed entry alone (the demo's
        // abatement sends the alteration type 2).
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = NULL"
                                    " WHERE OCORRENCIA_PLUGBOLETO = 2 AND CODIGO_INSTRUCAO_COBRANCA <> 21"));
        // The id is the link between a title and a boleto of the service: B1 stands for title 1000
        // and B2 for title 1002, and the checks on title 1000 rely on this pairing.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = 'B1' WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = 'B2' WHERE SEQUENCIAL_TITULO_RECEBER = 1002"));
        // The row has no TOKEN_RETORNO_PLUGBOLETO, so return 902 starts as one whose file was not
        // uploaded. Tests that consult without uploading first set the token themselves.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                                    "NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (902, 237, 1, SYSDATE, '.', 13, 0)"));
        // Both boletos start registered and unpaid. A test that needs another state replaces the
        // entry under the same id.
        for (const char* id : {"B1", "B2"})
            servico.boletos.insert(QString::fromLatin1(id), boleto(QString::fromLatin1(id)));
    }
    // The body runs before `servico` and `esperas` are destroyed, so the stored functions are gone
    // before the members they use. Without the reset, the next user of the defaults would call
    // into a dead fixture.
    ~RetornoServico() override { kel::plugboleto::padroes() = {}; }

    // Amounts are text with a decimal comma and dates are day/month/year text, with JSON null for
    // a payment that has not happened. The id doubles as bank number and document number.
    // TituloMovimentos is empty: such a boleto still gives one line when consulted, as the upload
    // test shows with two boletos and two lines, while a boleto with two movements gives two.
    static QJsonObject boleto(const QString& id)
    {
        return QJsonObject{{"IdIntegracao", id}, {"situacao", "REGISTRADO"}, {"PagamentoRealizado", false}, {"PagamentoValorPago", "0,00"},
                           {"TituloValor", "150,00"}, {"PagamentoValorTaxaCobranca", "0,00"}, {"TituloValorJuros", "0,00"},
                           {"TituloValorDesconto", "0,00"}, {"TituloNossoNumeroImpressao", id}, {"TituloNossoNumero", id},
                           {"CedenteConta", "77777"}, {"CedenteContaNumeroDV", "7"}, {"CedenteAgencia", "1234"},
                           {"CedenteAgenciaDV", "5"}, {"TituloNumeroDocumento", id}, {"PagamentoData", QJsonValue::Null},
                           {"PagamentoDataCredito", QJsonValue::Null}, {"TituloDataEmissao", "01/12/2026"},
                           {"CedenteCarteira", "9"}, {"TituloDocEspecie", "DM"}, {"PagamentoValorOutrasDespesas", "0,00"},
                           {"TituloMovimentos", QJsonArray()}};
    }

    // Title B1 settled through the service: entered, then paid 150,00; the
    // return's consultation (token TK) lists it.
    void boletoLiquidado()
    {
        // Instruction 20 receives 6, the `codigo` of the settlement movement below, and the next
        // statement clears 6 from the others. It is the same pairing the constructor makes for 2
        // and 21.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = 6 WHERE CODIGO_INSTRUCAO_COBRANCA = 20"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_COBRANCA SET OCORRENCIA_PLUGBOLETO = NULL"
                                    " WHERE OCORRENCIA_PLUGBOLETO = 6 AND CODIGO_INSTRUCAO_COBRANCA <> 20"));
        // With a token on the return the window lets it be consulted straight away, so the upload
        // step can be left out. The token has to match the key under which the answer is stored
        // below.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET TOKEN_RETORNO_PLUGBOLETO = 'TK' WHERE SEQUENCIAL_RETORNO = 902"));
        QJsonObject b = boleto(QStringLiteral("B1"));
        b[QStringLiteral("situacao")] = QStringLiteral("LIQUIDADO");
        b[QStringLiteral("PagamentoRealizado")] = true;
        b[QStringLiteral("PagamentoValorPago")] = QStringLiteral("150,00");
        b[QStringLiteral("PagamentoData")] = QStringLiteral("04/01/2027");
        // Two movements give two lines for the one title: the entry (2) and the settlement (6).
        // This is why tests built on this method expect 2 lines but one receipt and one bank
        // movement.
        b[QStringLiteral("TituloMovimentos")] =
            QJsonArray{QJsonObject{{"codigo", 2}, {"mensagem", "Entrada confirmada"}, {"data", "02/12/2026"}, {"taxa", "0,00"}},
                       QJsonObject{{"codigo", 6}, {"mensagem", "Liquidação"}, {"data", "04/01/2027"}, {"taxa", "0,00"}}};
        // Takes the place of the unpaid B1 stored by the constructor. Tests that need another
        // amount or date read this entry back, change it and store it again.
        servico.boletos.insert(QStringLiteral("B1"), b);
        // The answer lists ids alone; the details come from `boletos`. That lets a test change B1
        // after this call and still be served the changed boleto under TK.
        servico.retornos.insert(QStringLiteral("TK"), QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "B1"}}}},
                                                                  {"titulosNaoConciliados", QJsonArray()}});
    }

    // The list shown modally, on return 902 (or `retorno`); the detail
    // window opened by Edit, where work runs.
    void detalhe(const std::function<void(TF_ArquivoRetornoDetalhe&)>& work, double retorno = 902)
    {
        // The modal answer is queued before the list is shown, since `ExibeJanela` does not return
        // until the dialog ends. The function receives the list as a plain QDialog, and the cast
        // holds because the list is the first modal shown. `work` and `retorno` are captured by
        // value; returning Rejected closes the list once the detail window's work is done.
        dialogs->answerModal([this, work, retorno](QDialog& d) {
            auto& l = static_cast<TF_ArquivoRetorno&>(d);
            l.B_LocalizaClick(l.B_Localiza);
            // The row must be the current one before Edit, because the detail window opens on the
            // list's current return. A missing row is reported here and not as a puzzling failure
            // later inside `work`.
            EXPECT_TRUE(l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), retorno));
            workbenchtest::alteraRetorno(dialogs, l, work);
            return int(QDialog::Rejected);
        });
        // The pointer is not kept; the window is reached through the global F_ArquivoRetorno on
        // the next line.
        new TF_ArquivoRetorno();
        kel::workbench::ExibeJanela(F_ArquivoRetorno, true);
    }

    // Counts the lines of return 902 in the database, not in the window's dataset, so it tells
    // whether a consultation or deletion was really written.
    int linhas() { return valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(); }

    // The service's return `retorno` consulted into the web grid and processed.
    void consultaEProcessa(double retorno, int linhas)
    {
        detalhe(
            [&](TF_ArquivoRetornoDetalhe& d) {
                // The text given is a fragment: "concluído!" matches the full sentence about the
                // consultation that the upload test spells out.
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
                d.B_ConsultaRetornoPlugBoleto->click();
                // A failed ASSERT leaves this lambda and not the test, so the processing is
                // skipped and the answers still queued are caught by the pending check at the end.
                // `linhas` counts lines, not titles: one settled boleto with two movements is 2.
                ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), linhas);
                dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
                // The carriage return is part of the text of the box, between the sentence and the
                // count, and must be kept in the expected string.
                dialogs->answerMessage(kel::ui::mrOK,
                                       QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(linhas));
                d.B_ProcessarRetorno->click();
            },
            retorno);
        // An answer still waiting means that a box the test expected did not appear.
        EXPECT_FALSE(dialogs->pending());
    }
    // What title 1000 holds: receipts, bank movements, abatement instructions.
    int recebimentos1000() { return conta("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000"); }
    // Counts the whole table, unlike its neighbours, which look at title 1000. A movement posted
    // for another title would therefore show up here too.
    int movimentos() { return conta("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"); }
    // Instruction 4 is the one counted as an abatement. Zero after a payment below the title's
    // value shows that the shortfall was not booked on the title.
    int abatimentos1000()
    {
        return conta("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                     "AND CODIGO_INSTRUCAO_COBRANCA = 4");
    }
    // A NULL settlement date becomes an invalid QDate, so `isValid()` answers whether the title is
    // settled.
    QDate baixa1000()
    {
        return valor("SELECT DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toDateTime().date();
    }

    // The simulated service's state is open to the tests: they set `boletos`, `retornos` and
    // `forcadas` before a click and read back the files and requests it received afterwards.
    kel::plugboleto::ServicoPlugBoletoSimulado servico;
    QList<int> esperas;
};

// One pass through the window in the operator's order, in which each step prepares the next: the
// upload gives the token that enables the consultation, and the consultation gives the lines that
// can be marked, deleted or processed.
TEST_F(RetornoServico, UploadConsultMarkAndDeleteThroughTheWindow)
{
    const QString arquivo = dir.filePath(QStringLiteral("CB0101.RET"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content has a bare line feed and no ending one. The service is then expected to hold
        // "02RETORNO\r\n9\r\n", which shows that the upload ends every line with CR LF, the last
        // one included.
        f.write("02RETORNO\n9");
    }
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        EXPECT_TRUE(d.PainelServicoNaFrente());
        // No token yet, so there is nothing to ask the service for.
        EXPECT_FALSE(d.B_ConsultaRetornoPlugBoleto->isEnabled());
        EXPECT_EQ(d.LBL_SituacaoPB->text(), QStringLiteral("Em Processamento"));

        dialogs->answerOpen(arquivo);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo de Retorno Importado com sucesso."));
        d.B_ImportarArquivo->click();
        EXPECT_EQ(servico.arquivosRecebidos.value(QStringLiteral("RT-1")), QByteArray("02RETORNO\r\n9\r\n"));
        EXPECT_TRUE(d.B_ConsultaRetornoPlugBoleto->isEnabled());

        // The simulated service filed the upload under RT-1, so the answer to the consultation is
        // stored under that same token. Both boletos have no movements and give one line each.
        servico.retornos.insert(QStringLiteral("RT-1"),
                                QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "B1"}}, QJsonObject{{"idIntegracao", "B2"}}}},
                                            {"titulosNaoConciliados", QJsonArray()}});
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processo de Consulta de títulos no Plug Boleto concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        // The list must hold exactly one entry: one wait of 4000 ms in the whole consultation. A
        // second wait, or another length, fails the comparison.
        EXPECT_EQ(esperas, QList<int>{4000});
        EXPECT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 2);
        EXPECT_FALSE(d.LBL_SituacaoProcessamento->isVisible());
        EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
        // The log already exists after the consultation, with the number of lines read; the
        // processing later completes it.
        EXPECT_EQ(valor("SELECT REGISTROS FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 2);

        // Consulting again replaces the lines (after the question).
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente sobrepor os registros já carregados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        // Still 2 and not 4: the second consultation took the place of the first one's lines.
        EXPECT_EQ(linhas(), 2);

        // Marks: all, then inverted; the first row marked alone is deleted.
        d.B_MarcarTodosPlugBoleto->click();
        // Marking all and then inverting leaves no line marked. Starting from there, the mark set
        // by hand below is the single one, and the deletion can be checked against one known line.
        d.B_InverterSelecaoPlugBoleto->click();
        d.CDS_RetornoPlugBoleto->First();
        d.CDS_RetornoPlugBoleto->Edit();
        d.CDS_RetornoPlugBoleto->FieldByName(QStringLiteral("SELECIONA_EXCLUI")).setAsFloat(1);
        d.CDS_RetornoPlugBoleto->Post();
        // The id has to be read before the deletion, while the line is still the current one.
        // Afterwards it is used to prove that this very row left the table, since a count of 1
        // alone could mean that the other line was removed.
        const double primeiro = d.CDS_RetornoPlugBoleto->FieldByName(QStringLiteral("ID_ARQUIVO_RETORNO")).AsFloat();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        d.B_ExcluiTituloPlugBoleto->click();
        EXPECT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = :1", {primeiro}).toInt(), 0);
        // No row may stay in CLAUSULA_IN under key 22 once the deletion has ended; leftovers would
        // otherwise remain for later work with the same key.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 22").toInt(), 0);

        // The two methods are called directly, without a processing: the first records return 902
        // as processed, the second brings label and buttons in line with it. A processed return
        // can be neither uploaded nor consulted again.
        d.MarcaRetornoProcessadoPlugBoleto(902);
        d.AtualizaBotoesPlugBoleto(true);
        EXPECT_EQ(d.LBL_SituacaoPB->text(), QStringLiteral("Processado"));
        EXPECT_FALSE(d.B_ConsultaRetornoPlugBoleto->isEnabled());
        EXPECT_FALSE(d.B_ImportarArquivo->isEnabled());
    });
}

// The method is called instead of clicking the button, because the button is disabled without a
// token and Qt ignores `click()` on a disabled button. The refusal comes before any network
// traffic: the service has received no request at the end.
TEST_F(RetornoServico, ConsultingWithoutAnUploadIsRefused)
{
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo de Retorno não foi Importado, Verifique!"));
        d.B_ConsultaRetornoPlugBoletoClick();
    });
    EXPECT_TRUE(servico.recebidas().isEmpty());
}

TEST_F(RetornoServico, AFailedConsultationKeepsTheLinesAndFreesTheButton)
{
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET TOKEN_RETORNO_PLUGBOLETO = 'TK' WHERE SEQUENCIAL_RETORNO = 902"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO) VALUES (5, 902)"));
    // Makes the simulated service answer this one request with status 500 whatever is stored for
    // TK. The body is valid JSON, so the failure comes from the status alone, and the box is
    // expected to name it.
    servico.forcadas.insert(QStringLiteral("retornos/TK"), {500, "{}"});
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 1);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("sobrepor"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("código HTTP 500"));
        d.B_ConsultaRetornoPlugBoleto->click();
        EXPECT_TRUE(d.B_ConsultaRetornoPlugBoleto->isEnabled());
        EXPECT_FALSE(d.LBL_SituacaoProcessamento->isVisible());
    });
    EXPECT_EQ(linhas(), 1);
}

// Two lines go in and one payment comes out. The entry line brings no money; the settlement line
// brings the 150,00, so there is one bank movement and one receipt. The log still counts both
// lines as imported, and return and log are both marked processed.
TEST_F(RetornoServico, ConsultedLinesAreProcessedOnceWithTheMoneyOnTheSettlement)
{
    boletoLiquidado();
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 2);
        EXPECT_TRUE(d.B_ProcessarRetorno->isEnabled());
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
        d.B_ProcessarRetorno->click();
        EXPECT_EQ(d.LBL_SituacaoPB->text(), QStringLiteral("Processado"));
        EXPECT_FALSE(d.B_ProcessarRetorno->isEnabled());
        EXPECT_FALSE(d.B_ConsultaRetornoPlugBoleto->isEnabled());
    });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 1);
    EXPECT_EQ(valor("SELECT VALOR FROM TORVA_FIN.MOVIMENTO_BANCARIO").toDouble(), 150.0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), 1);
    EXPECT_EQ(valor("SELECT SITUACAO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 902").toString(),
              QStringLiteral("Processado"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 1);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 1);
    EXPECT_EQ(valor("SELECT IMPORTADOS FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 2);
}

// Another user processes the return while this one waits for the lock: when
// the wait ends the processing finds the return processed and posts nothing.
TEST_F(RetornoServico, AProcessingThatWaitedFindsTheReturnProcessedByTheOther)
{
    boletoLiquidado();
    // Another user's session on the same file, holding the write lock.
    kel::db::Connection outro;
    // `outro` and the box answers live outside this function, but the lock is taken inside it,
    // after the consultation: the consultation writes lines itself and would be held up by the
    // other session's lock.
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        ASSERT_TRUE(d.B_ProcessarRetorno->isEnabled());
        coretest::openAsAnotherUser(outro, database);
        coretest::holdWriteLock(outro);
        // While this session waits, the other ends its run: the return is processed.
        struct Outro {
            // The handler receives this structure as its untyped argument. It lives in the
            // window's function, so the handler has to be taken off before that function returns.
            kel::db::Connection* c;
            int chamadas = 0;
        } fim{&outro};
        // SQLite keeps one busy handler for each connection, so this one replaces the usual
        // timeout. It is called when this session finds the file locked, which gives the test an
        // exact moment to act in, without threads or sleeps.
        sqlite3_busy_handler(
            db().handle(),
            [](void* p, int) -> int {
                auto* o = static_cast<Outro*>(p);
                // Just the first call acts: the other session marks the return processed and
                // commits, which releases its lock. Later calls would find no work left and only
                // ask for another try.
                if (o->chamadas++ == 0) {
                    o->c->ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET SITUACAO_PLUGBOLETO = 'Processado' "
                                                 "WHERE SEQUENCIAL_RETORNO = 902"));
                    o->c->Commit();
                }
                // A value other than zero tells SQLite to try the lock again; zero would give up
                // and report the database as busy.
                return 1;
            },
            &fim);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Este retorno já foi processado e não pode ser processado de novo."));
        // The processing asks its question first, waits for the lock, and only then sees the state
        // left by the other session. `guarded` shows the refusal as a box and returns false.
        EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
        EXPECT_FALSE(dialogs->pending());
        // Guards the test itself: had no wait taken place, the other's change would not have been
        // made and the refusal would have another cause.
        EXPECT_GT(fim.chamadas, 0) << "the processing never waited for the other";
        EXPECT_FALSE(db().InTransaction());
        // Setting a timeout replaces the custom handler, and with it the pointer to `fim`, which
        // is about to go out of scope.
        db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
    });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), 0);
    EXPECT_EQ(valor("SELECT NVL(PROCESSADO, 0) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 0);
}

// The line names title 999999, which does not exist, and asks for a bank movement of 10. Inserting
// it directly means no consultation is needed: the window opens with the line already there. The
// failure is kept on the line and in the error log, while the return stays unprocessed and no
// money is posted.
TEST_F(RetornoServico, AFailingWebLinePostsNothingAndIsMarkedRejected)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, SEQUENCIAL_TITULO_RECEBER, "
                                "CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, CODIGO_OCORRENCIA, EXECUTA_MOV_BANCARIO, "
                                "EXECUTA_RET_INSTRUCAO, VALOR_PAGO, LINHA) VALUES (7, 902, 999999, 1, 13, 20, 1, 1, 10, 1)"));
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("processar"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Existe 1 linha(s) com inconsistência no Retorno."));
        d.B_ProcessarRetornoClick();
    });
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 0);
    EXPECT_EQ(valor("SELECT REJEITADO FROM TORVA_FIN.ARQUIVO_RETORNO WHERE ID_ARQUIVO_RETORNO = 7").toInt(), 1);
    EXPECT_TRUE(valor("SELECT SITUACAO_PLUGBOLETO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 902").isNull());
    EXPECT_TRUE(valor("SELECT MENSAGEM FROM TORVA_FIN.LOG_RETORNO_ERRO").toString().contains(QStringLiteral("Título não encontrado.")));
}

// Title 1000 liquidated by a bank's file; the service's return then reports
// it paid (its own liquidation of it): the processing posts nothing on the
// settled title, neither a receipt nor a bank movement nor an abatement.
TEST_F(RetornoServico, ATitleAFileSettledGetsNothingFromTheService)
{
    // With this rule a payment below the value of an open title books an abatement, so the later
    // count of zero abatements means something.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'I'"));
    // The default detail record names title 1000 and pays it; the assertions after the processing
    // confirm one receipt and a settlement date before the service comes into play.
    const QString arquivo = arquivoRetorno({DetalheRetorno()});
    listaRetorno([&](TF_ArquivoRetorno& lista) {
        novoRetorno(lista, [&](TF_ArquivoRetornoDetalhe& d) {
            importa(d, arquivo);
            processa(d, QStringLiteral("Processamento concluído!\rForam processadas 1 linhas."));
        });
    });
    ASSERT_EQ(recebimentos1000(), 1);
    // Kept for the last comparison: the service reports 04/01/2027, so a second settlement would
    // show as a changed date even if the counts stayed the same.
    const QDate pelaLinha = baixa1000();
    ASSERT_TRUE(pelaLinha.isValid());

    boletoLiquidado();
    // Paid short: were the title open, the rule "I" would book an abatement.
    QJsonObject b = servico.boletos.value(QStringLiteral("B1"));
    // 140,00 against a value of 150,00 leaves 10,00 short. Since the title is already settled,
    // that difference must not become an abatement.
    b[QStringLiteral("PagamentoValorPago")] = QStringLiteral("140,00");
    servico.boletos.insert(QStringLiteral("B1"), b);
    // Both of the service's lines still count as processed. The one receipt and the one movement
    // found afterwards are those of the bank's file.
    consultaEProcessa(902, 2);
    EXPECT_EQ(recebimentos1000(), 1);
    EXPECT_EQ(movimentos(), 1);
    EXPECT_EQ(abatimentos1000(), 0);
    EXPECT_EQ(baixa1000(), pelaLinha);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902").toInt(), 1);
}

// The service's return that settled title 1000, and a later return of the
// service reporting the same payment again: the later one posts nothing.
TEST_F(RetornoServico, ATitleTheServiceSettledGetsNothingFromItsNextReturn)
{
    boletoLiquidado();
    consultaEProcessa(902, 2);
    ASSERT_EQ(recebimentos1000(), 1);
    ASSERT_EQ(movimentos(), 1);
    // The settlement date is the payment date given by the service, 04/01/2027, and not the day of
    // the run.
    EXPECT_EQ(baixa1000(), QDate(2027, 1, 4));

    // A separate return with its own token, so the guard against processing the same return twice
    // cannot be what stops the second posting. It has to come from the state of the title.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                                "NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO, TOKEN_RETORNO_PLUGBOLETO) "
                                "VALUES (903, 237, 1, SYSDATE, '.', 13, 0, 'TK2')"));
    // TK2 gives the same answer as TK, and B1 is unchanged, so return 903 brings the identical
    // payment of 150,00.
    servico.retornos.insert(QStringLiteral("TK2"), servico.retornos.value(QStringLiteral("TK")));
    consultaEProcessa(903, 2);
    EXPECT_EQ(recebimentos1000(), 1);
    EXPECT_EQ(movimentos(), 1);
    EXPECT_EQ(valor("SELECT PROCESSADO FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 903").toInt(), 1);
}

// A discount of an exact half cent in the service's branch: rounded up, as
// in the file's, so the payer who paid the value less the discount on time
// settles the title.
struct MeioCentavoServico {
    // `valor` and `pago` are text in the service's form, with a decimal comma; `percentual` and
    // `desconto` are numbers. In each case `pago` is the value less `desconto`, so the title
    // closes just when the discount is rounded up.
    const char* valor;
    double percentual;
    const char* pago;
    double desconto;
};

// "V777_40_P25000": the value as the service writes it, the percentage in ten-thousandths.
std::string nome(const MeioCentavoServico& k)
{
    // GoogleTest accepts letters, digits and underscores in the name of a parameter, hence the
    // comma's replacement. Rounding after the multiplication gives a whole number even where the
    // percentage has no exact binary form.
    return "V" + QString::fromLatin1(k.valor).replace(QLatin1Char(','), QLatin1Char('_')).toStdString() + "_P" +
           std::to_string(qRound64(k.percentual * 10000));
}

// GoogleTest finds this function by the type of its argument and uses it in failure messages;
// without it the structure would be printed as raw bytes.
void PrintTo(const MeioCentavoServico& k, std::ostream* os) { *os << nome(k); }

class DescontoDeMeioCentavoServico : public RetornoServico, public ::testing::WithParamInterface<MeioCentavoServico> {};

TEST_P(DescontoDeMeioCentavoServico, IsRoundedUpAndSettlesTheTitle)
{
    const MeioCentavoServico& k = GetParam();
    // The same text feeds the service's boleto and, converted here, the title's own value, so the
    // two cannot drift apart.
    const double total = kel::text::StrToFloat(QString::fromLatin1(k.valor));
    boletoLiquidado();
    QJsonObject b = servico.boletos.value(QStringLiteral("B1"));
    b[QStringLiteral("TituloValor")] = QString::fromLatin1(k.valor);
    b[QStringLiteral("PagamentoValorPago")] = QString::fromLatin1(k.pago);
    b[QStringLiteral("PagamentoData")] = QStringLiteral("10/12/2026");
    b[QStringLiteral("TituloMovimentos")] =
        QJsonArray{QJsonObject{{"codigo", 2}, {"mensagem", "Entrada confirmada"}, {"data", "02/12/2026"}, {"taxa", "0,00"}},
                   QJsonObject{{"codigo", 6}, {"mensagem", "Liquidação"}, {"data", "10/12/2026"}, {"taxa", "0,00"}}};
    servico.boletos.insert(QStringLiteral("B1"), b);
    // DESCONTO holds a percentage and not an amount. The payment of 10/12/2026 falls before the
    // limit of 15/12/2026, so the discount applies.
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = :1, DESCONTO = :2, DATA_DESCONTO = :3 "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                 {total, k.percentual, kel::text::MakeDateTime(QDate(2026, 12, 15))});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S', TIPO_ACRESCIMO_COBRANCA = 'S'"));
    consultaEProcessa(902, 2);
    const QVariantList recibo = db().ExecSQLFirstRow(QStringLiteral(
        "SELECT COUNT(*), SUM(VALOR_BRUTO), SUM(DESCONTO1) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    EXPECT_EQ(recibo[0].toInt(), 1);
    EXPECT_DOUBLE_EQ(recibo[1].toDouble(), total);
    EXPECT_DOUBLE_EQ(recibo[2].toDouble(), k.desconto);
    EXPECT_EQ(baixa1000(), QDate(2026, 12, 10));
    // This is where a wrong rounding shows. For 777,40 at 2,5 % the discount is 19,435: rounded
    // down to 19,43 it would leave 777,40 - 757,96 - 19,43 = 0,01 open, while 19,44 leaves
    // nothing.
    EXPECT_EQ(valor("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1000) FROM DUAL").toDouble(), 0.0);
}

// Each product ends in exactly half a cent: 777,40 x 2,5 % = 19,435; 67,00 x 1,5 % = 1,005; 8,20 x
// 7,5 % = 0,615; 150,20 x 2,5 % = 3,755. Such values often fall just under the half when held in
// binary, which makes them sensitive to how the rounding is done. A new case should keep this
// property.
INSTANTIATE_TEST_SUITE_P(Casos, DescontoDeMeioCentavoServico,
                         ::testing::Values(MeioCentavoServico{"777,40", 2.5, "757,96", 19.44},
                                           MeioCentavoServico{"67,00", 1.5, "65,99", 1.01},
                                           MeioCentavoServico{"8,20", 7.5, "7,58", 0.62},
                                           MeioCentavoServico{"150,20", 2.5, "146,44", 3.76}),
                         [](const ::testing::TestParamInfo<MeioCentavoServico>& i) { return nome(i.param); });

// The service's lines take a title's discount as the file's lines do: only
// what the payer did not pay, up to the title's percentage (1.890,00 with 2 %
// up to 15/12/2026, so 37,80); paid in full, no discount and a gross of the
// title's value.
struct CasoServico {
    // Used as the test's name, so it must be unique among the cases and made of letters, digits or
    // underscores.
    const char* nome;
    const char* pago;
    const char* data;
    // The three expected amounts must satisfy paid = gross - discount + surcharge. For instance
    // 1837,80 - 37,80 + 0 = 1800,00, and 1890,00 - 0 + 10,00 = 1900,00.
    double bruto, desconto, acrescimo;
};

void PrintTo(const CasoServico& c, std::ostream* os) { *os << c.nome; }

class DescontoServico : public RetornoServico, public ::testing::WithParamInterface<CasoServico> {};

// The title and the boleto both carry 1890, and each case varies the amount and date of the
// payment. The receipt must split the payment into gross, discount and surcharge without losing a
// cent, and the bank movement must carry what was really paid.
TEST_P(DescontoServico, TheReceiptTakesOnlyTheDiscountThePayerDidNotPay)
{
    const CasoServico& k = GetParam();
    boletoLiquidado();
    QJsonObject b = servico.boletos.value(QStringLiteral("B1"));
    b[QStringLiteral("TituloValor")] = QStringLiteral("1890,00");
    b[QStringLiteral("PagamentoValorPago")] = QString::fromLatin1(k.pago);
    b[QStringLiteral("PagamentoData")] = QString::fromLatin1(k.data);
    b[QStringLiteral("TituloMovimentos")] =
        QJsonArray{QJsonObject{{"codigo", 2}, {"mensagem", "Entrada confirmada"}, {"data", "02/12/2026"}, {"taxa", "0,00"}},
                   QJsonObject{{"codigo", 6}, {"mensagem", "Liquidação"}, {"data", k.data}, {"taxa", "0,00"}}};
    servico.boletos.insert(QStringLiteral("B1"), b);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET VALOR = 1890, DESCONTO = 2, DATA_DESCONTO = :1 "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                 {kel::text::MakeDateTime(QDate(2026, 12, 15))});
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.PARAMETROS SET TIPO_DESCONTO_COBRANCA = 'S', TIPO_ACRESCIMO_COBRANCA = 'S'"));
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 2);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
        d.B_ProcessarRetorno->click();
    });
    EXPECT_FALSE(dialogs->pending());
    const double pago = kel::text::StrToFloat(QString::fromLatin1(k.pago));
    const QVariantList recibo = db().ExecSQLFirstRow(
        QStringLiteral("SELECT COUNT(*), SUM(VALOR_BRUTO), SUM(VALOR_LIQUIDO), SUM(NVL(DESCONTO1, 0)), SUM(NVL(ACRESCIMO1, 0)) "
                       "FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    EXPECT_EQ(recibo[0].toInt(), 1);
    EXPECT_DOUBLE_EQ(recibo[1].toDouble(), k.bruto);
    EXPECT_DOUBLE_EQ(recibo[2].toDouble(), pago);
    EXPECT_DOUBLE_EQ(recibo[3].toDouble(), k.desconto);
    EXPECT_DOUBLE_EQ(recibo[4].toDouble(), k.acrescimo);
    // Holds for every case: what is paid above the title's value goes to the surcharge and must
    // not raise the gross.
    EXPECT_LE(recibo[1].toDouble(), 1890.0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO").toInt(), 1);
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR FROM TORVA_FIN.MOVIMENTO_BANCARIO").toDouble(), pago);
}

// The discount is the smaller of the shortfall and 37,80. Paying 1870,00 is 20,00 short, so 20,00
// is taken, on the last day of the limit. Paying 1800,00 is 90,00 short: 37,80 is taken, the gross
// is 1837,80 and 52,20 of the title stays uncovered. Paying 1852,20 on 16/12, one day late, is
// still expected to take the 37,80, and 1900,00 gives a surcharge of 10,00.
INSTANTIATE_TEST_SUITE_P(Casos, DescontoServico,
                         ::testing::Values(CasoServico{"InteiroNoPrazo", "1890,00", "10/12/2026", 1890.00, 0, 0},
                                           CasoServico{"DescontadoNoPrazo", "1852,20", "10/12/2026", 1890.00, 37.80, 0},
                                           CasoServico{"EntreDescontadoEInteiro", "1870,00", "15/12/2026", 1890.00, 20.00, 0},
                                           CasoServico{"AbaixoDoDescontado", "1800,00", "10/12/2026", 1837.80, 37.80, 0},
                                           CasoServico{"DescontadoAtrasado", "1852,20", "16/12/2026", 1890.00, 37.80, 0},
                                           CasoServico{"AcimaNoPrazo", "1900,00", "10/12/2026", 1890.00, 0, 10.00}),
                         [](const ::testing::TestParamInfo<CasoServico>& i) { return std::string(i.param.nome); });

} // namespace

namespace {

// The window stays alive through every phase of the service's processing: an
// event posted as a phase begins (a repaint, a timer) is delivered before the
// next phase begins, the bar (shown) says which phase runs, and the run's
// controls stay disabled meanwhile, the window's own (new, save, leave,
// details) drawn so too, so that the operator's input waits for the run;
// the bar is put away once the screen is up to date, and the window's own
// controls are as they were.
TEST_F(RetornoServico, TheWindowProcessesItsEventsThroughEveryPhaseAndTheBarSaysWhichRuns)
{
    boletoLiquidado();
    // The probe keeps two lists, the phases begun and the phases whose posted event has arrived.
    // Comparing the two shows whether the event loop ran in between.
    testsupport::SondaDasFases sonda;
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 2);
        ASSERT_TRUE(d.B_ProcessarRetorno->isEnabled());
        // The state of these controls is recorded before the run and compared afterwards, because
        // they need not all be enabled to begin with. Leave is asserted enabled, so at least that
        // control really has to change and come back.
        const QList<QWidget*> daJanela{d.B_Novo, d.B_Grava, d.B_Sair, d.btnDetalhes};
        QList<bool> antes;
        for (QWidget* w : daJanela)
            antes << w->isEnabled();
        ASSERT_TRUE(d.B_Sair->isEnabled());
        // Called as each phase begins. The comparison comes before `comeca` adds the new phase, so
        // at that point both lists must end with the previous one; on the first call both are
        // empty.
        d.AoMudarFase = [&](const QString& fase) {
            // The event of the phase before has arrived within it.
            EXPECT_EQ(sonda.entregues, sonda.fases);
            EXPECT_TRUE(d.PGB_RetornoPlugBoleto->isVisible()) << fase.toStdString();
            // The bar's format is the text of the phase itself. The placeholder "%p%" is still in
            // it, as Qt fills in the percentage when it draws the bar.
            EXPECT_EQ(d.PGB_RetornoPlugBoleto->format(), fase);
            for (QWidget* w : {static_cast<QWidget*>(d.B_ProcessarRetorno), static_cast<QWidget*>(d.B_ImportarArquivo),
                               static_cast<QWidget*>(d.B_ConsultaRetornoPlugBoleto), static_cast<QWidget*>(d.B_ExcluiTituloPlugBoleto)})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString() << " in " << fase.toStdString();
            for (QWidget* w : daJanela)
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString() << " in " << fase.toStdString();
            sonda.comeca(fase);
        };
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
        d.B_ProcessarRetorno->click();
        // The hook captures local variables by reference, so it is removed before they go out of
        // scope.
        d.AoMudarFase = nullptr;
        EXPECT_EQ(sonda.fases, (QStringList{QStringLiteral("Lendo as linhas do retorno..."), QStringLiteral("Processando as linhas: %p%"),
                                      QStringLiteral("Gravando o resultado do processamento..."),
                                      QStringLiteral("Atualizando a tela...")}));
        // The last phase has no successor to check it, so its event is checked here, after the
        // run.
        EXPECT_EQ(sonda.entregues, sonda.fases);
        EXPECT_FALSE(d.PGB_RetornoPlugBoleto->isVisible());
        // A fresh QProgressBar supplies Qt's default format, which avoids writing that text into
        // the test.
        EXPECT_EQ(d.PGB_RetornoPlugBoleto->format(), QProgressBar().format());
        EXPECT_EQ(d.LBL_SituacaoPB->text(), QStringLiteral("Processado"));
        QList<bool> depois;
        for (QWidget* w : daJanela)
            depois << w->isEnabled();
        EXPECT_EQ(depois, antes);
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(recebimentos1000(), 1);
}

// A run stopped as it begins by another user's lock (the wait ran out) gives
// the controls back as they were and puts the bar away: nothing was done, and
// the operator may upload, consult or process again.
TEST_F(RetornoServico, ARunStoppedByAnotherUsersLockGivesTheControlsBack)
{
    boletoLiquidado();
    kel::db::Connection outro;
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
        d.B_ConsultaRetornoPlugBoleto->click();
        // Enabled by hand so that all four controls of the run start enabled. Giving them back
        // then means restoring true for each, and a control left disabled cannot pass unnoticed.
        d.B_ImportarArquivo->setEnabled(true);
        const QList<QWidget*> controles{d.B_ProcessarRetorno, d.B_ImportarArquivo, d.B_ConsultaRetornoPlugBoleto,
                                        d.B_ExcluiTituloPlugBoleto, d.B_Novo,  d.B_Grava, d.B_Sair};
        QList<bool> antes;
        for (QWidget* w : controles)
            antes << w->isEnabled();
        ASSERT_EQ(antes.mid(0, 4), (QList<bool>{true, true, true, true}));
        ASSERT_TRUE(d.B_Sair->isEnabled());
        coretest::openAsAnotherUser(outro, database);
        coretest::holdWriteLock(outro);
        // With no time to wait, the lock held by the other session turns into an error at once. It
        // is set after the consultation, which has finished its own writing by then.
        db().setBusyTimeout(0);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK, kel::db::LockError::text());
        EXPECT_FALSE(kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); }));
        db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
        // Frees the other session's lock after the failed run. The controls are read next, and the
        // later queries find an unlocked database.
        outro.Rollback();
        QList<bool> depois;
        for (QWidget* w : controles)
            depois << w->isEnabled();
        EXPECT_EQ(depois, antes);
        EXPECT_FALSE(d.PGB_RetornoPlugBoleto->isVisible());
        EXPECT_EQ(d.PGB_RetornoPlugBoleto->format(), QProgressBar().format());
        // The window's own record of whether the run was written must agree with the database,
        // where title 1000 has no receipt.
        EXPECT_FALSE(d.processamentoGravado);
    });
    EXPECT_FALSE(dialogs->pending());
    EXPECT_EQ(recebimentos1000(), 0);
}

// The engine's file layer wrapped before the library connects, so that a
// failure can be injected under the connection the windows use.
struct ComFalhaDoMotor {
    // As the first base of FalhaDoServico this is built before RetornoServico and destroyed after
    // it, so the wrapped file layer covers the whole life of the connection. Swapping the two
    // bases would open the database before the wrapper exists.
    testsupport::FalhaDoMotor falha;
};

// The service's return of titles 1000 and 1002, both paid (two lines each),
// consulted into the window and kept as the start of every run.
class FalhaDoServico : protected ComFalhaDoMotor, public RetornoServico, public ::testing::WithParamInterface<int> {
protected:
    // The expensive preparation is done once: the lines are consulted through the window and the
    // resulting database is copied into memory. Each run then starts from that copy and does not
    // consult again.
    void SetUp() override
    {
        RetornoServico::SetUp();
        boletoLiquidado();
        // Starts as a copy of the settled B1, movements and payment included, with the four fields
        // that hold the id changed. B2 therefore pays title 1002 with the same amount and dates.
        QJsonObject b2 = servico.boletos.value(QStringLiteral("B1"));
        b2[QStringLiteral("IdIntegracao")] = QStringLiteral("B2");
        b2[QStringLiteral("TituloNossoNumero")] = QStringLiteral("B2");
        b2[QStringLiteral("TituloNossoNumeroImpressao")] = QStringLiteral("B2");
        b2[QStringLiteral("TituloNumeroDocumento")] = QStringLiteral("B2");
        servico.boletos.insert(QStringLiteral("B2"), b2);
        // Replaces the answer that listed B1 alone. Two titles with two movements each give the 4
        // lines of `kLinhas`.
        servico.retornos.insert(QStringLiteral("TK"),
                                QJsonObject{{"titulos", QJsonArray{QJsonObject{{"idIntegracao", "B1"}}, QJsonObject{{"idIntegracao", "B2"}}}},
                                            {"titulosNaoConciliados", QJsonArray()}});
        detalhe([&](TF_ArquivoRetornoDetalhe& d) {
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
            d.B_ConsultaRetornoPlugBoleto->click();
            ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), kLinhas);
        });
        ASSERT_FALSE(dialogs->pending());
        ASSERT_EQ(sqlite3_open(":memory:", &inicio), SQLITE_OK);
        // The destination comes first and the source second: here the snapshot is filled from the
        // live database, and `volta` does the reverse.
        ASSERT_TRUE(testsupport::copyDatabase(inicio, db().handle()));
    }
    void TearDown() override
    {
        // Closing a null handle does nothing in SQLite, so this is harmless if the setup stopped
        // before the snapshot was opened.
        sqlite3_close(inicio);
        RetornoServico::TearDown();
    }
    // The start again, no failure armed.
    void volta()
    {
        // The failure is disarmed first, or it could strike the rollback or the copy. An open
        // transaction is ended before the copy, since the restore has to overwrite the database
        // that this connection is using.
        falha.desarma();
        if (db().InTransaction())
            db().Rollback();
        ASSERT_TRUE(testsupport::copyDatabase(db().handle(), inicio));
    }
    // The resolved path of the database, the form in which the expected failure texts name it. The
    // test also cuts it out of a message before looking for the engine's words.
    QString banco() const { return QFileInfo(database).canonicalFilePath(); }
    // What the processing may change.
    QVariantList estado()
    {
        // The order matters: the test reads position 0 as the number of receipts and position 8 as
        // the state of the return. Money is compared in whole cents. The log's three numbers are
        // packed into one: processed 1, imported 4 and rejected 0 give 1 + 40 + 0 = 41, and -1
        // means that there is no log row. Two equal lists are taken as the same outcome.
        return {valor("SELECT COUNT(*) FROM TORVA_FIN.RECEBIMENTO_TITULO"),
                valor("SELECT ROUND(NVL(SUM(VALOR_LIQUIDO), 0) * 100) FROM TORVA_FIN.RECEBIMENTO_TITULO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.TITULO_RECEBER WHERE DATA_BAIXA IS NOT NULL"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ITEM"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO"),
                valor("SELECT NVL(SUM(NVL(PROCESSADO, 0)) + 10 * SUM(NVL(IMPORTADOS, 0)) + 1000 * SUM(NVL(REJEITADOS, 0)), -1) "
                      "FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902"),
                valor("SELECT NVL(SITUACAO_PLUGBOLETO, '-') FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 902"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = 902"),
                valor("SELECT COUNT(*) FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SITUACAO IS NOT NULL OR NVL(REJEITADO, 0) <> 0")};
    }
    // One processing click on the return's window; the boxes it showed.
    QList<kel::ui::ScriptedDialogs::Shown> processa(TF_ArquivoRetornoDetalhe& d, const std::function<void()>& antesDoClique = {})
    {
        // Cleared so that the returned list holds the boxes of this click alone. The second answer
        // below names no text, because the result box differs from run to run; the caller judges
        // what it said.
        dialogs->shown.clear();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
        dialogs->answerMessage(kel::ui::mrOK);
        // The window settled before the click, as the operator's is.
        QCoreApplication::processEvents();
        // Runs after the pending events have been delivered, right before the click. A failure
        // armed here counts the calls of the processing and not those of a late repaint.
        if (antesDoClique)
            antesDoClique();
        kel::ui::guarded([&] { d.B_ProcessarRetornoClick(); });
        // Whether the failure struck, and how many calls of each kind were made, are read before
        // the disarming below, while they still describe this click.
        falhou = falha.disparou();
        for (int i = 0; i < testsupport::kOperacoesDoMotor; ++i)
            chamadas[i] = falha.chamadas(testsupport::OperacaoDoMotor(i));
        falha.desarma();
        EXPECT_FALSE(dialogs->pending());
        // Answers left over from a failed run are dropped, so that they cannot answer a box of the
        // next one.
        dialogs->discardPending();
        return dialogs->shown;
    }

public:
    // The failures of the engine's file layer, and another user's lock: the
    // engine's lock call answers busy (the connection then gives up at once
    // instead of waiting).
    static QList<testsupport::FalhaDoArquivo> falhas()
    {
        // Static and public, because the instantiation at the end needs the size of this list
        // before any fixture exists. The added entry reports a busy lock, for which the expected
        // text is that of LockError and not of a broken file.
        QList<testsupport::FalhaDoArquivo> todas = testsupport::falhasDoArquivo();
        todas.append({"another user's lock", testsupport::OperacaoDoMotor::Bloqueia, SQLITE_BUSY,
                      [](const QString&) { return kel::db::LockError::text(); }});
        return todas;
    }

protected:
    static constexpr int kLinhas = 4;
    // The in-memory snapshot, owned by the fixture from SetUp to TearDown.
    sqlite3* inicio = nullptr;
    bool falhou = false;                                  // the armed call came, in the last click
    int chamadas[testsupport::kOperacoesDoMotor] = {};   // the calls of each kind the last click made
};

// A read, a write, a flush, a lock, a file that cannot be opened, memory run
// out, and another user's lock, at each call of the engine's file layer the
// service's processing makes, in turn: the database holds either the start
// or the whole processing, never part of it. A failure that kept nothing is
// told as it is, and the run stops there; a failure after the commit says
// that the processing was recorded, never that nothing was nor to try again.
// Processed again afterwards, the return posts what was missing and no title
// is paid twice.
TEST_P(FalhaDoServico, AFailureAtAnyCallOfTheProcessingKeepsNothingOrTheWholeAndSaysWhich)
{
    // A sound run: the whole processing, and the calls it makes of each kind.
    int feitas[testsupport::kOperacoesDoMotor] = {};
    detalhe([&](TF_ArquivoRetornoDetalhe& d) {
        const auto caixas = processa(d, [&] { falha.desarma(); });
        // Copied at once, since the next click overwrites `chamadas`. These counts set how many
        // runs the loop below makes.
        std::copy(std::begin(chamadas), std::end(chamadas), std::begin(feitas));
        // The question and the result, and no other box; every failing run must also show two.
        ASSERT_EQ(caixas.size(), 2);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(kLinhas));
    });
    const QVariantList inteiro = estado();
    ASSERT_EQ(inteiro.value(0).toInt(), 2);
    ASSERT_EQ(inteiro.value(8).toString(), QStringLiteral("Processado"));
    volta();
    const QVariantList antes = estado();
    // The two outcomes have to differ, or the loop could not tell a kept run from one that left
    // nothing.
    ASSERT_NE(antes, inteiro);

    int mantidas = 0, paradas = 0;
    {
        const testsupport::FalhaDoArquivo f = falhas().at(GetParam());
        const int n = feitas[int(f.operacao)];
        // Zero calls of this kind would make the loop empty and the test pass without having tried
        // anything.
        EXPECT_GT(n, 0) << f.nome;
        // Fails the first call, then the second, up to the last one of the sound run. With n = 3
        // there are three runs, each from a restored database and with one failure armed.
        for (int vez = 1; vez <= n; ++vez) {
            SCOPED_TRACE(std::string(f.nome) + ", call " + std::to_string(vez) + " of " + std::to_string(n));
            volta();
            // A busy answer has to become an error at once and not be retried; the other failures
            // keep the usual timeout.
            db().setBusyTimeout(f.codigo == SQLITE_BUSY ? 0 : kel::db::Connection::kDefaultBusyTimeout);
            // The window is gone once `detalhe` returns, so what it showed is copied out from
            // inside. `aberta` is needed because some failures may close the window, and its
            // controls are then not judged.
            bool gravado = false, aberta = false, processarLigado = false, listaEmEdicao = false;
            QList<kel::ui::ScriptedDialogs::Shown> caixas;
            detalhe([&](TF_ArquivoRetornoDetalhe& d) {
                caixas = processa(d, [&] { falha.arma(f.operacao, f.codigo, vez); });
                gravado = d.processamentoGravado;
                aberta = d.isVisible();
                processarLigado = d.B_ProcessarRetorno->isEnabled();
                // Read while the list is still open. A row left in Edit or Insert would show
                // values of the run that were not written.
                const kel::data::DataSetState lista = F_ArquivoRetorno->Main_CDS->State();
                listaEmEdicao = lista == kel::data::DataSetState::Edit || lista == kel::data::DataSetState::Insert;
                if (aberta)
                    EXPECT_FALSE(d.PGB_RetornoPlugBoleto->isVisible());
            });
            db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
            EXPECT_FALSE(dialogs->pending());
            dialogs->discardPending();
            const QVariantList agora = estado();
            QStringList textos;
            for (const auto& c : caixas)
                textos << c.text;
            EXPECT_EQ(caixas.size(), 2) << textos.join(QStringLiteral(" | ")).toStdString();
            // The missing boxes have been reported just above; going on would read the last
            // element of an empty list.
            if (caixas.isEmpty())
                continue;
            const QString caixa = caixas.last().text;
            const std::string texto = caixa.toStdString();
            // The path is removed first, as a folder or file name could contain one of the words
            // being looked for.
            EXPECT_TRUE(testsupport::semPalavrasDoMotor(QString(caixa).remove(banco()))) << texto;
            // The list's row shows what the database holds, nothing of the run left unwritten on it.
            EXPECT_FALSE(listaEmEdicao) << texto;
            // The database decides which outcome took place, and the message is then held to it.
            // Going by the message would let a wrong one choose its own checks.
            if (agora == inteiro) {
                // Kept whole: told as kept.
                ++mantidas;
                EXPECT_TRUE(gravado);
                EXPECT_FALSE(caixa.contains(QStringLiteral("nada foi gravado"), Qt::CaseInsensitive)) << texto;
                EXPECT_FALSE(caixa.contains(QStringLiteral("novamente"), Qt::CaseInsensitive)) << texto;
                // Just the beginning is fixed, without the full stop, since a failed refresh of
                // the screen adds its own explanation after the count. When the text is longer
                // than the plain success, a failure must have struck and the box must be a
                // warning.
                EXPECT_TRUE(caixa.startsWith(QStringLiteral("Processamento concluído!\rForam processadas %1 linhas").arg(kLinhas))) << texto;
                if (caixa != QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(kLinhas)) {
                    EXPECT_TRUE(falhou) << texto;
                    EXPECT_TRUE(caixa.contains(QStringLiteral("foi gravado"))) << texto;
                    EXPECT_TRUE(caixa.contains(QStringLiteral("a tela não pôde ser atualizada"))) << texto;
                    EXPECT_EQ(caixas.last().icon, kel::ui::MsgIcon::Warning);
                }
                if (aberta)
                    EXPECT_FALSE(processarLigado);
            } else {
                // Nothing kept: the failure as it is, the run stopped there.
                ++paradas;
                // A state that is neither the whole nor the start ends up here and fails, which is
                // how a half-written processing is caught.
                EXPECT_EQ(agora, antes) << texto;
                EXPECT_TRUE(falhou);
                EXPECT_FALSE(gravado);
                EXPECT_EQ(caixa, f.texto(banco()));
                for (const auto& c : caixas)
                    EXPECT_FALSE(c.text.contains(QStringLiteral("Processamento concluído"))) << c.text.toStdString();
                EXPECT_TRUE(aberta);
                // The button stays usable, because the return is still unprocessed and the
                // operator may run it again.
                EXPECT_TRUE(processarLigado);
            }
            // Processed again on a sound disk: whatever was kept, the result
            // is the whole processing, each title paid once.
            detalhe([&](TF_ArquivoRetornoDetalhe& d) {
                // `processa` disarmed the failure at the end of the previous click, so this run
                // meets none. After a kept run it must be refused; after a stopped one it must
                // complete. Either way the state ends equal to that of the sound run.
                const auto deNovo = processa(d);
                ASSERT_EQ(deNovo.size(), 2);
                if (agora == inteiro)
                    EXPECT_EQ(deNovo.last().text, QStringLiteral("Este retorno já foi processado e não pode ser processado de novo."));
                else
                    EXPECT_EQ(deNovo.last().text, QStringLiteral("Processamento concluído!\rForam processadas %1 linhas.").arg(kLinhas));
            });
            EXPECT_EQ(estado(), inteiro);
        }
    }
    // Every kind fails some call before the commit; the reads and locks of
    // the screen's refresh come after it.
    EXPECT_GT(paradas, 0);
    const testsupport::OperacaoDoMotor operacao = falhas().at(GetParam()).operacao;
    // Reads and locks also take place after the commit, when the screen is refreshed, so some of
    // their failures must end as kept. The other kinds carry no such demand.
    if (operacao == testsupport::OperacaoDoMotor::Le || operacao == testsupport::OperacaoDoMotor::Bloqueia)
        EXPECT_GT(mantidas, 0);
}

// The parameter is a position in `falhas()`, so an entry added to that list gets its own test
// without a change here.
INSTANTIATE_TEST_SUITE_P(CadaFalha, FalhaDoServico, ::testing::Range(0, int(FalhaDoServico::falhas().size())));

} // namespace

namespace {

// The service's lines are split when they are read, under the processing's
// lock: another user's receipt posted (title 1000 of 150,00 then owes
// 100,00) or removed (it had received 50,00) after the consultation, or
// while the processing waits for the lock, is met by the split. The
// service's payment of 150,00 settles the title once, its receipts never
// above its value: gross 100,00 + surcharge 50,00, or gross 150,00.
TEST_F(RetornoServico, AReceiptPostedOrRemovedBeforeTheLockIsMetByTheSplitAndTheTitlePaidOnce)
{
    const struct Caso {
        const char* nome;
        bool recebidoAntes;   // 50,00 received before the consultation (receipt 9500)
        bool naTrava;         // the change while the processing waits for the lock, else after the consultation
        // Posted cases: 150,00 less the other user's 50,00 leaves 100,00 owed, so a payment of
        // 150,00 is 10000 gross and 5000 surcharge. Removed cases: the whole 150,00 is owed again,
        // so 15000 gross and no surcharge.
        int bruto, acrescimo; // the service's receipt, in cents
    } casos[] = {
        {"posted after the consultation", false, false, 10000, 5000},
        {"posted at the lock", false, true, 10000, 5000},
        {"removed after the consultation", true, false, 15000, 0},
        {"removed at the lock", true, true, 15000, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database, so receipts, lines, log and state of the return are put
        // back before each. A return still marked as processed would be refused in the second
        // case.
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.ARQUIVO_RETORNO WHERE SEQUENCIAL_RETORNO = 902"));
        db().ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902"));
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.RETORNO SET SITUACAO_PLUGBOLETO = NULL WHERE SEQUENCIAL_RETORNO = 902"));
        // With its receipts deleted the title must be open again; a settlement date left from the
        // previous case would stop the service's payment from being posted.
        ASSERT_FALSE(baixa1000().isValid());
        boletoLiquidado();
        if (c.recebidoAntes)
            db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                                        "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (9500, 1000, SYSDATE, 50, 50)"));
        kel::db::Connection outro;
        coretest::openAsAnotherUser(outro, database);
        // One change for both moments. When it runs from the busy handler, the commit is also what
        // releases the lock that the processing is waiting for.
        const auto muda = [&] {
            if (c.recebidoAntes)
                outro.ExecSQL(QStringLiteral("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = 9500"));
            else
                outro.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                                             "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (9501, 1000, SYSDATE, 50, 50)"));
            if (outro.InTransaction())
                outro.Commit();
        };
        // Carries the change to the handler and counts its calls. It is declared outside the
        // window's function, so it outlives each use of the handler.
        struct NaTrava {
            std::function<void()> passo;
            int chamadas = 0;
        } naTrava{muda};
        detalhe([&](TF_ArquivoRetornoDetalhe& d) {
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("concluído!"));
            d.B_ConsultaRetornoPlugBoleto->click();
            ASSERT_EQ(d.CDS_RetornoPlugBoleto->RecordCount(), 2);
            if (c.naTrava) {
                // Taken after the consultation, whose lines were therefore split with the old
                // receipts in view. The change reaches the database just when the processing first
                // finds the lock busy.
                coretest::holdWriteLock(outro);
                sqlite3_busy_handler(
                    db().handle(),
                    [](void* p, int) -> int {
                        auto* n = static_cast<NaTrava*>(p);
                        if (n->chamadas++ == 0)
                            n->passo();
                        return 1;
                    },
                    &naTrava);
            } else {
                // No lock is involved here: the change is committed before the processing is
                // clicked, but after the window has read its lines.
                muda();
            }
            dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente processar os títulos importados?"));
            dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Processamento concluído!\rForam processadas 2 linhas."));
            d.B_ProcessarRetorno->click();
            // Puts the normal timeout back, which also removes the handler pointing at `naTrava`.
            db().setBusyTimeout(kel::db::Connection::kDefaultBusyTimeout);
        });
        EXPECT_FALSE(dialogs->pending());
        if (c.naTrava)
            EXPECT_GT(naTrava.chamadas, 0) << "the processing never waited for the other";
        // The receipts inserted by hand have no bank movement, so this condition picks the one
        // posted by the service. Rounding to cents keeps the comparison in whole numbers.
        const QVariantList recebimento = db().ExecSQLFirstRow(
            QStringLiteral("SELECT ROUND(VALOR_BRUTO * 100), ROUND(ACRESCIMO1 * 100) FROM TORVA_FIN.RECEBIMENTO_TITULO "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = 1000 AND SEQUENCIAL_MOVIMENTO_BANCARIO IS NOT NULL"));
        ASSERT_EQ(recebimento.size(), 2);
        EXPECT_EQ(recebimento[0].toLongLong(), c.bruto);
        EXPECT_EQ(recebimento[1].toLongLong(), c.acrescimo);
        // The same total in all four cases: 5000 from the other user plus 10000 from the service,
        // or 15000 from the service alone. The surcharge stays outside the gross, so the title is
        // covered exactly once and nothing remains open.
        EXPECT_EQ(valor("SELECT ROUND(SUM(VALOR_BRUTO) * 100) FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000")
                      .toLongLong(),
                  15000);
        EXPECT_TRUE(baixa1000().isValid());
        EXPECT_EQ(valor("SELECT TORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1000) FROM DUAL").toDouble(), 0.0);
    }
}

} // namespace
