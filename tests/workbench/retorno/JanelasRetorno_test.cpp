// The return windows offscreen: the list, the detail window and the
// pending-returns window, driven through the scripted dialog service.
#include "workbench/remessa/WorkbenchFixture.h"
#include "core/GlobalLibrary.h"
#include "workbench/ExibeJanela.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "workbench/retorno/TF_ArquivoRetorno.h"
#include "workbench/retorno/TF_ArquivoRetornoDetalhe.h"
#include "ui/controls/TNumEdit.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// Drives the return windows offscreen against the test database: each test inserts rows, scripts
// the answers to the dialogs it expects, operates the controls and then checks the widgets, the
// datasets or the stored rows. The fixture's helpers split that work: one shows the list modally
// and runs the test body inside it, one queues the checks for the next detail window, and the
// others insert returns, lines and logs. Control is nested, because the list is still open while
// its buttons open further windows. A scripted answer therefore has to be queued before the call
// that shows its dialog. Rows are normally inserted before the list opens, and checks on stored
// data mostly follow its closing.
class JanelasRetorno : public WorkbenchTest {
protected:
    // Shows the list modally through the window export; work runs while it is shown.
    void lista(const std::function<void(TF_ArquivoRetorno&)>& work)
    {
        // Queued before the window exists, because the modal show below does not return until this
        // answer has run. The cast is unchecked, so the next modal dialog shown must be the list
        // itself.
        dialogs->answerModal([work](QDialog& d) {
            work(static_cast<TF_ArquivoRetorno&>(d));
            return int(QDialog::Rejected);
        });
        // The result is not kept: the next line reaches the window through F_ArquivoRetorno, which
        // is expected to be null again after the modal show. A test must not keep the reference it
        // gets in work beyond that call.
        new TF_ArquivoRetorno();
        kel::workbench::ExibeJanela(F_ArquivoRetorno, true);
        EXPECT_EQ(F_ArquivoRetorno, nullptr);
    }
    // Only queues the checks and shows nothing, so it must come before the click that opens the
    // detail. Work is copied into the answer, but whatever work itself captures by reference must
    // still be alive at that click.
    void detalhe(const std::function<void(TF_ArquivoRetornoDetalhe&)>& work)
    {
        dialogs->answerModal([work](QDialog& d) {
            work(static_cast<TF_ArquivoRetornoDetalhe&>(d));
            return int(QDialog::Rejected);
        });
    }
    // A return of today of company 1 and bank 237; account key optional.
    void retorno(int chave, const QVariant& conta = 10, int empresa = 1)
    {
        // SYSDATE puts the return inside the list's default period, which starts today. An empty
        // QVariant as conta stores a null account, while leaving the argument out stores account
        // 10.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                                    "NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (:1, 237, :2, SYSDATE, '.', :3, 0)"),
                     {chave, empresa, conta});
    }
    // With excluido 1 the line counts as ignored, with 0 as active. The line always carries
    // account 10, whatever account its return has.
    void linha(int id, int retornoChave, int excluido = 0)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.ARQUIVO_RETORNO (ID_ARQUIVO_RETORNO, SEQUENCIAL_RETORNO, "
                                    "SEQUENCIAL_CONTA_CORRENTE, CODIGO_OCORRENCIA, LINHA, EXCLUIDO) VALUES (:1, :2, 10, 6, 2, :3)"),
                     {id, retornoChave, excluido});
    }
    // Writes the log row and one error row under the same id, so an id may be used once per test.
    // That pairing lets a test find the error through ID_LOG_RETORNO = id. With processado 1 the
    // return no longer counts as pending.
    void log(int id, int retornoChave, int processado = 0)
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.LOG_RETORNO (ID_LOG_RETORNO, SEQUENCIAL_RETORNO, ARQUIVO, ESTRUTURA, "
                                    "REGISTROS, IMPORTADOS, REJEITADOS, PROCESSADO) VALUES (:1, :2, 'CB0101A.RET', 'OK', 1, 1, 0, :3)"),
                     {id, retornoChave, processado});
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.LOG_RETORNO_ERRO (ID_LOG_RETORNO_ERRO, ID_LOG_RETORNO, LINHA, MENSAGEM) "
                                    "VALUES (:1, :2, 3, 'erro')"),
                     {id, id});
    }
};

TEST_F(JanelasRetorno, TheListOpensEmptyWithTheCompanysDefaults)
{
    lista([&](TF_ArquivoRetorno& l) {
        EXPECT_EQ(l.windowTitle(), QStringLiteral("Arquivo de Retorno"));
        // Opening the window runs no query; the dataset stays closed until B_Localiza is clicked.
        EXPECT_FALSE(l.Main_CDS->Active());
        EXPECT_EQ(l.EmpresaSelecionada(), 1);
        EXPECT_EQ(l.comboEmpresas->itemText(0), QStringLiteral("< Todas >"));
        EXPECT_EQ(l.nedtCodBanco->Value(), 237);
        EXPECT_EQ(l.lblBanco->text(), QStringLiteral("Banco Bradesco S.A."));
        EXPECT_EQ(l.cxDataInicial->date(), QDate::currentDate());
        EXPECT_FALSE(l.grpAtencao->isVisibleTo(&l));
        EXPECT_TRUE(l.btnIgnorado->isVisibleTo(&l));
        EXPECT_FALSE(l.B_Exclui->isVisibleTo(&l));
        testsupport::saveScreenshot(l, QStringLiteral("retorno_lista_vazia"));
    });
}

TEST_F(JanelasRetorno, ListingShowsTheStatusFromTheLogsAndAllCompaniesUnderTodas)
{
    retorno(901);
    retorno(902, 20, 2);
    retorno(903);
    // Only 903 gets a processed log, so it reads "Processada" with the log's one imported record,
    // while 901 without a log reads "Pendente".
    log(1, 903, 1);
    lista([&](TF_ArquivoRetorno& l) {
        l.B_LocalizaClick(l.B_Localiza);
        // Returns 901 and 903 belong to company 1, the default selection; 902 of company 2 appears
        // only under entry 0, which makes 3 further down. A failed ASSERT here leaves only the
        // lambda: the list still closes and the code after lista still runs.
        ASSERT_EQ(l.Main_CDS->RecordCount(), 2);
        l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), 903);
        EXPECT_EQ(l.Main_CDS->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Processada"));
        EXPECT_EQ(l.Main_CDS->FieldByName(QStringLiteral("REGISTROS_IMPORTADOS")).AsInteger(), 1);
        l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), 901);
        EXPECT_EQ(l.Main_CDS->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Pendente"));
        EXPECT_TRUE(l.grpAtencao->isVisibleTo(&l));
        testsupport::saveScreenshot(l, QStringLiteral("retorno_lista"));
        l.SelecionaEmpresa(0);
        l.B_LocalizaClick(l.B_Localiza);
        EXPECT_EQ(l.Main_CDS->RecordCount(), 3);
        // A period that ends before it begins is refused.
        l.cxDataFinal->setDate(QDate::currentDate().addDays(-1));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("A Data Inicial não poderá ser maior que a Data Final!"));
        // The refusal comes before the query is run again, so the three rows of the previous
        // listing are still there afterwards.
        EXPECT_THROW(l.B_LocalizaClick(l.B_Localiza), kel::ui::SilentAbort);
        EXPECT_EQ(l.Main_CDS->RecordCount(), 3);
    });
}

// "< Todas >" is every company the user may see: a company that exists but is
// not permitted has its returns neither listed nor counted as pending.
TEST_F(JanelasRetorno, TodasListsAndCountsOnlyThePermittedCompanies)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'EMPRESA SEM PERMISSAO')"));
    retorno(911);
    retorno(912, 20, 2);
    retorno(913, 10, 3);
    retorno(914, 10, 4);   // permitted, but no such company
    retorno(915, 10, 0);   // stored under "< Todas >" itself
    // Processed logs for 911, 912 and 915 leave just 913 and 914 without one, and neither may be
    // counted: company 3 is not permitted and company 4 does not exist.
    log(1, 911, 1);
    log(2, 912, 1);
    log(3, 915, 1);
    // Reads the keys by walking the dataset from first to last, which leaves its cursor at the
    // end.
    const auto chaves = [](TF_ArquivoRetornoAtencao& a) {
        QList<int> lidas;
        for (a.Main_CDS->First(); !a.Main_CDS->Eof(); a.Main_CDS->Next())
            lidas << a.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).AsInteger();
        return lidas;
    };
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA.EMPRESAS_PERMITIDAS (CODIGO_EMPRESA) VALUES (4)"));
    lista([&](TF_ArquivoRetorno& l) {
        // Three entries are "< Todas >" and companies 1 and 2. Company 3 lacks the permission and
        // company 4 lacks the company row, so a company needs both to be offered.
        ASSERT_EQ(l.comboEmpresas->count(), 3);
        l.SelecionaEmpresa(0);
        l.B_LocalizaClick(l.B_Localiza);
        QList<int> listadas;
        for (l.Main_CDS->First(); !l.Main_CDS->Eof(); l.Main_CDS->Next())
            listadas << l.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).AsInteger();
        // Sorted so that the comparison checks which returns are listed and not their order.
        std::sort(listadas.begin(), listadas.end());
        EXPECT_EQ(listadas, (QList<int>{911, 912, 915}));
        // Only the unpermitted companies' returns are pending: no box, an empty window.
        EXPECT_FALSE(l.VisualizaAtencao());
        EXPECT_FALSE(l.grpAtencao->isVisibleTo(&l));
        dialogs->answerModal([&](QDialog& d) {
            EXPECT_EQ(chaves(static_cast<TF_ArquivoRetornoAtencao&>(d)), QList<int>{});
            return int(QDialog::Rejected);
        });
        l.btnVerAtencaoClick();

        // A permitted company's pending return is counted and shown, alone.
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.LOG_RETORNO SET PROCESSADO = 0 WHERE SEQUENCIAL_RETORNO = 912"));
        EXPECT_TRUE(l.VisualizaAtencao());
        dialogs->answerModal([&](QDialog& d) {
            EXPECT_EQ(chaves(static_cast<TF_ArquivoRetornoAtencao&>(d)), QList<int>{912});
            return int(QDialog::Rejected);
        });
        l.btnVerAtencaoClick();
        // The one pending return, 912, belongs to company 2, so with company 1 selected nothing is
        // pending.
        l.SelecionaEmpresa(1);
        EXPECT_FALSE(l.VisualizaAtencao());
    });
    // Nothing may be left in the script: an answer still queued means its dialog never appeared,
    // and the checks inside it never ran.
    EXPECT_FALSE(dialogs->pending());
}

TEST_F(JanelasRetorno, ANewReturnNeedsAnExistingBankAndTakesItsKeyAndAccount)
{
    lista([&](TF_ArquivoRetorno& l) {
        l.nedtCodBanco->setValue(999);
        l.B_LocalizaClick(l.B_Localiza);
        // No detail answer is queued for this click, since the unknown bank must stop the new
        // return before a window opens or a row is stored.
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("O Banco informado (999) não foi localizado !\r\rInforme um Banco válido"));
        l.B_Novo->click();
        EXPECT_EQ(l.Main_CDS->State(), kel::data::DataSetState::Browse);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO")).toInt(), 0);

        l.nedtCodBanco->setValue(237);
        // The exit handler is called directly because setting the value moves no focus.
        l.nedtCodBancoExit();
        l.B_LocalizaClick(l.B_Localiza);
        detalhe([&](TF_ArquivoRetornoDetalhe& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Importação do Arquivo Retorno"));
            EXPECT_EQ(d.codigo_banco, 237);
            EXPECT_TRUE(d.DBEContaCorrente->isEnabled());
            d.DBEContaCorrente->setText(QStringLiteral("12345"));
            // Typing the account number is not enough; the exit handler turns 12345 into account
            // key 10 and fills in its description.
            d.DBEContaCorrenteExit();
            EXPECT_EQ(d.SequencialContaCorrente(), 10);
            EXPECT_EQ(d.Label6->text(), QStringLiteral("Bradesco Cobrança Matriz"));
            EXPECT_EQ(d.rgLayout->ItemIndex(), 1);
            EXPECT_FALSE(d.PainelServicoNaFrente());
            testsupport::saveScreenshot(d, QStringLiteral("retorno_detalhe"));
        });
        l.B_Novo->click();
    });
    // The detail was closed as Rejected, yet the return is stored with the account chosen in it:
    // closing that way does not undo the new row.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.RETORNO")).toInt(), 10);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME_ARQUIVO FROM TORVA_FIN.RETORNO")).toString(), QStringLiteral("."));
    EXPECT_EQ(valor(QStringLiteral("SELECT EXCLUIDO FROM TORVA_FIN.RETORNO")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_EMPRESA FROM TORVA_FIN.RETORNO")).toInt(), 1);
}

TEST_F(JanelasRetorno, TheDetailShowsTheReturnAfreshAndTheWebServicePanelForItsAccounts)
{
    retorno(901);
    // Account 13 brings up the web service panel, and this return has no lines, in contrast to 901
    // on account 10 with one line.
    retorno(902, 13);
    linha(1, 901);
    lista([&](TF_ArquivoRetorno& l) {
        l.B_LocalizaClick(l.B_Localiza);
        l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), 901);
        detalhe([&](TF_ArquivoRetornoDetalhe& d) {
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 1);
            EXPECT_FALSE(d.DBEContaCorrente->isEnabled());
            EXPECT_TRUE(d.btnDetalhes->isEnabled());
            EXPECT_FALSE(d.PainelServicoNaFrente());
            EXPECT_TRUE(d.btnExportar->isVisibleTo(&d));
            // Left behind on purpose: the second detail must start with an empty file name and
            // account 0, not with these values from the first.
            d.ArquivoImportado = QStringLiteral("/tmp/anterior.RET");
            d.SeqConta = 55;
        });
        l.B_Altera->click();
        l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), 902);
        detalhe([&](TF_ArquivoRetornoDetalhe& d) {
            EXPECT_TRUE(d.ArquivoImportado.isEmpty());
            EXPECT_EQ(d.SeqConta, 0);
            EXPECT_EQ(d.cdsRetorno.RecordCount(), 0);
            EXPECT_TRUE(d.PainelServicoNaFrente());
            EXPECT_FALSE(d.btnExportar->isVisibleTo(&d));
            EXPECT_EQ(d.Label6->text(), QStringLiteral("Bradesco PlugBoleto"));
        });
        l.B_Altera->click();
    });
}

TEST_F(JanelasRetorno, ClosingTheDetailOfAReturnWithoutLinesDropsItsLogs)
{
    retorno(901);
    retorno(902);
    linha(1, 902);
    // Both returns get a log with its error row, and only 902 has a line, so the line alone
    // decides whether the log survives the closing.
    log(1, 901);
    log(2, 902);
    lista([&](TF_ArquivoRetorno& l) {
        l.B_LocalizaClick(l.B_Localiza);
        for (int chave : {901, 902}) {
            l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), chave);
            // The single error row shows that the log was loaded before the window closes, so its
            // later absence comes from the closing.
            detalhe([&](TF_ArquivoRetornoDetalhe& d) { EXPECT_EQ(d.cdsErros.RecordCount(), 1); d.close(); });
            l.B_Altera->click();
        }
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 901")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO_ERRO WHERE ID_LOG_RETORNO = 1")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.LOG_RETORNO WHERE SEQUENCIAL_RETORNO = 902")).toInt(), 1);
}

// "&Exclui" is enabled as "&Altera" is: only with a current return.
TEST_F(JanelasRetorno, ExcluiIsEnabledOnlyWithACurrentReturn)
{
    retorno(901);
    lista([&](TF_ArquivoRetorno& l) {
        ASSERT_FALSE(l.Main_CDS->Active());
        EXPECT_FALSE(l.btnIgnorado->isEnabled());
        EXPECT_FALSE(l.B_Altera->isEnabled());
        // A day without returns: still nothing to delete.
        l.cxDataInicial->setDate(QDate::currentDate().addDays(-3));
        // The period from three to two days ago excludes today's return, giving an open but empty
        // dataset, a different case from the closed one above.
        l.cxDataFinal->setDate(QDate::currentDate().addDays(-2));
        l.B_LocalizaClick(l.B_Localiza);
        ASSERT_EQ(l.Main_CDS->RecordCount(), 0);
        EXPECT_FALSE(l.btnIgnorado->isEnabled());
        EXPECT_FALSE(l.B_Altera->isEnabled());
        // Only the end moves; the period now runs from three days ago to today and takes in 901.
        l.cxDataFinal->setDate(QDate::currentDate());
        l.B_LocalizaClick(l.B_Localiza);
        ASSERT_EQ(l.Main_CDS->RecordCount(), 1);
        EXPECT_TRUE(l.btnIgnorado->isEnabled());
        EXPECT_TRUE(l.B_Altera->isEnabled());
    });
}

TEST_F(JanelasRetorno, IgnoringOrDeletingFollowsTheReturnsLines)
{
    retorno(901);   // three ignored lines
    for (int i = 1; i <= 3; ++i)
        linha(i, 901, 1);
    log(1, 901);
    retorno(902);   // no line
    retorno(903);   // one active line
    linha(10, 903);
    lista([&](TF_ArquivoRetorno& l) {
        l.B_LocalizaClick(l.B_Localiza);
        l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), 901);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja realmente Ignorar/Excluir esse Retorno?"));
        l.btnIgnorado->click();
        // The list is read again after the change but stays on the same return, now counting the
        // three ignored lines.
        EXPECT_EQ(l.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).AsInteger(), 901);
        EXPECT_EQ(l.Main_CDS->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Excluída"));
        EXPECT_EQ(l.Main_CDS->FieldByName(QStringLiteral("REGISTROS_EXCLUIDOS")).AsInteger(), 3);

        l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), 903);
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("não poderá ser excluido enquanto possuir arquivo importado"));
        l.btnIgnorado->click();

        l.Main_CDS->Locate(QStringLiteral("SEQUENCIAL_RETORNO"), 902);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        l.btnIgnorado->click();
    });
    // Three outcomes: 901 with ignored lines stays but is marked, 902 without lines is removed,
    // and 903 with an active line is kept.
    EXPECT_EQ(valor(QStringLiteral("SELECT EXCLUIDO FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 901")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 902")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.RETORNO WHERE SEQUENCIAL_RETORNO = 903")).toInt(), 1);
    EXPECT_FALSE(dialogs->pending());
}

TEST_F(JanelasRetorno, ThePendingReturnsWindowListsThemAndOpensOneOnTheList)
{
    // Inserted directly because the helper always dates a return today, and this one must be three
    // days old.
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RETORNO (SEQUENCIAL_RETORNO, CODIGO_BANCO, CODIGO_EMPRESA, DATA, "
                                "NOME_ARQUIVO, SEQUENCIAL_CONTA_CORRENTE, EXCLUIDO) VALUES (905, 237, 1, SYSDATE - 3, '.', 10, 0)"));
    retorno(906, QVariant());   // without an account: not listed
    lista([&](TF_ArquivoRetorno& l) {
        // The box shows before any listing and although 905 is older than the default period, so
        // pending returns are counted regardless of the dates chosen.
        ASSERT_TRUE(l.grpAtencao->isVisibleTo(&l));
        dialogs->answerModal([&](QDialog& d) {
            auto& a = static_cast<TF_ArquivoRetornoAtencao&>(d);
            EXPECT_EQ(a.windowTitle(), QStringLiteral("Arquivo de Retorno Atenção"));
            EXPECT_EQ(a.Main_CDS->RecordCount(), 1);
            EXPECT_EQ(a.lblTotal->text(), QStringLiteral("1"));
            EXPECT_FALSE(a.B_Novo->isVisibleTo(&a));
            testsupport::saveScreenshot(a, QStringLiteral("retorno_pendentes"));
            // The double click picks the window's only row, 905; the list acts on that choice once
            // the window has closed.
            a.grdAtencaoTVDblClick();
            return int(QDialog::Rejected);
        });
        l.btnVerAtencao->click();
        // The start of the period has moved back to the date of 905, without which the list could
        // not show it.
        EXPECT_EQ(l.cxDataInicial->date(), QDate::currentDate().addDays(-3));
        ASSERT_EQ(l.Main_CDS->RecordCount(), 1);
        EXPECT_EQ(l.Main_CDS->FieldByName(QStringLiteral("SEQUENCIAL_RETORNO")).AsInteger(), 905);
    });
}

} // namespace
