// The remittance detail window (removing instructions, undo, a sent
// remittance, yearly numbering) and the add-instructions dialog's criteria.
#include "RemessaWindows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "ui/controls/TztDBEdit.h"
#include "ui/controls/TztPesquisa.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using namespace workbenchtest;

namespace {

// Fixture for the detail window and its add dialog. The helpers write remittances and instructions
// straight into the database, with keys chosen by the test, so a window opened on a key finds a
// known state. The tests lean on the seeded data too: account 10 (shown as 12345) of bank 237, and
// title 1000 with one pending instruction of code 1.
class DetalheRemessa : public RemessaWindowsTest {
protected:
    // Inserts a remittance of account 10 dated two days back, with number 1 whatever the key is.
    // `envio` decides whether it counts as sent: null leaves the sending date and the user empty,
    // while a date also records KELMORAN as the user.
    void remessa(int chave, const QVariant& envio = {}, const QVariant& arquivo = {})
    {
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                    " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE, DATA_ENVIO, NOME_ARQUIVO, USUARIO)"
                                    " VALUES (:1, 1, 237, :2, 1, 10, :3, :4, :5)"),
                     {chave, QDateTime::currentDateTime().addDays(-2), envio, arquivo,
                      envio.isNull() ? QVariant() : QVariant(QStringLiteral("KELMORAN"))});
    }
    // An instruction of a title, in a remittance or pending.
    void instrucao(int chave, int titulo, int codigo, const QVariant& remessa, const QDateTime& data = {})
    {
        // `remessa` null leaves the instruction pending, which is what the add dialog looks for.
        // Without a valid `data` the date is 03/12/2026 at midnight. Only code 4 gets a
        // complement, the value "10"; the other codes store null there.
        db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_REMESSA,"
                                    " CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, SITUACAO_APROVACAO, COMPLEMENTO)"
                                    " VALUES (:1, :2, :3, :4, :5, 'A', :6)"),
                     {chave, remessa, codigo, titulo, data.isValid() ? data : QDateTime(QDate(2026, 12, 3), QTime(0, 0)),
                      codigo == 4 ? QVariant(QStringLiteral("10")) : QVariant()});
    }
    // Counts in the table and not in the window's dataset, so a test can tell a removal that was
    // stored from one that only changed the grid.
    int naRemessa(int chave)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_REMESSA = :1"), {chave})
            .toInt();
    }
    // A new remittance whose add dialog runs criterion `criterio` with setup;
    // returns the instructions linked.
    int adiciona(int criterio, const std::function<void(TF_ArquivoRemessaDetalheAdiciona&)>& setup,
                 const std::function<void()>& respostas = {})
    {
        // Stays -1 when the detail window is never reached, which keeps a broken path apart from a
        // criterion that linked nothing (0).
        int linhas = -1;
        // The handlers are nested in the order the windows open, and each is registered before the
        // click that opens its window: the detail handler before B_Novo, the add dialog's handler
        // and any `respostas` before b_Adiciona.
        listaModal([&](TF_ArquivoRemessa& lista) {
            escolheConta(lista, QStringLiteral("12345"));
            detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
                adicionaModal(criterio, &d, setup);
                if (respostas)
                    respostas();
                d.b_Adiciona->click();
                // Read once the add dialog has closed. The remittance is new and starts without
                // instructions, so the rows of its grid are the ones this run linked.
                linhas = d.CDS_InstrucaoTitulo->RecordCount();
            });
            lista.B_Novo->click();
        });
        return linhas;
    }
};

// Title 1000 has two instructions in one remittance. Removing just one of them is refused and
// changes nothing; with both ticked the removal goes through.
TEST_F(DetalheRemessa, ATitlesInstructionsLeaveTogetherOrNotAtAll)
{
    remessa(950);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.INSTRUCAO_TITULO SET SEQUENCIAL_REMESSA = 950 WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    // Read before the second instruction is inserted: the query names only the title, so it points
    // at one row just as long as title 1000 has a single instruction.
    const int primeira = valor(QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                                              " WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).toInt();
    instrucao(960, 1000, 2, 950);
    abre(950, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        ASSERT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 2);
        EXPECT_TRUE(d.b_Exclui->isEnabled());
        marca(d, primeira);
        // The answers are scripted before the click, in the order the boxes come up, because the
        // click runs the whole removal before it returns. The confirmation comes first and the
        // refusal after it, so the check is made after the operator has said yes.
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Não é permitido excluir a instrução pois existem outras "
                                                             "relacionadas nesta remessa. Por favor verifique!\r"
                                                             "Código Instrução 1 do Título NF1000-1"));
        d.b_Exclui->click();
        // Both the table and the grid must still hold two rows: the refusal may not take out the
        // ticked instruction alone.
        EXPECT_EQ(naRemessa(950), 2);
        EXPECT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 2);
        d.B_SelecionarTodos->click();
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover o(s) registro(s) selecionado(s) ?"));
        d.b_Exclui->click();
        EXPECT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 0);
        // With the grid empty there is nothing left to remove, so both removal buttons go off
        // without the window being opened again.
        EXPECT_FALSE(d.b_Exclui->isEnabled());
        EXPECT_FALSE(d.b_remove->isEnabled());
    });
    EXPECT_EQ(naRemessa(950), 0);
    // No working rows under key 99 may stay behind in CLAUSULA_IN, neither from the refused
    // removal nor from the one that went through.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN WHERE CHAVE = 99")).toInt(), 0);
}

// Starts with 961 ticked and 962 clear. Inverting leaves only 962 ticked, ticking all gives 2 and
// clearing gives 0. The last removal then runs with nothing ticked, which shows that b_remove does
// not depend on the selection.
TEST_F(DetalheRemessa, SelectionButtonsTickClearAndInvert)
{
    remessa(951);
    instrucao(961, 1000, 2, 951);
    instrucao(962, 1000, 6, 951);
    abre(951, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        // Adds up the 0 or 1 of SELECIONA over all rows. It moves the dataset's cursor and leaves
        // it at the end, so a test has to locate a row again before it reads a field of it.
        const auto marcadas = [&d] {
            int n = 0;
            for (d.CDS_InstrucaoTitulo->First(); !d.CDS_InstrucaoTitulo->Eof(); d.CDS_InstrucaoTitulo->Next())
                n += d.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).AsInteger();
            return n;
        };
        marca(d, 961);
        d.B_InverterSelecao->click();
        EXPECT_EQ(marcadas(), 1);
        // A count of 1 would also fit an inversion that did nothing, since 961 was ticked before
        // it. Finding the tick on 962 settles that the selection really changed sides.
        EXPECT_TRUE(d.CDS_InstrucaoTitulo->Locate(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"), 962));
        EXPECT_EQ(d.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SELECIONA")).AsInteger(), 1);
        d.B_SelecionarTodos->click();
        EXPECT_EQ(marcadas(), 2);
        d.B_DesmarcarTodos->click();
        EXPECT_EQ(marcadas(), 0);
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja remover todos os títulos dessa remessa ?"));
        d.b_remove->click();
        EXPECT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 0);
    });
    EXPECT_EQ(naRemessa(951), 0);
}

// The sending date is written behind the open window, whose buttons were enabled while the
// remittance was unsent. The removal therefore has to look at the stored date at the time of the
// click and not at what the window loaded.
TEST_F(DetalheRemessa, SentMeanwhileRefusesTheRemoval)
{
    remessa(952);
    instrucao(123, 1000, 2, 952);
    abre(952, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        EXPECT_TRUE(d.b_Exclui->isEnabled());
        db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET DATA_ENVIO = SYSDATE WHERE SEQUENCIAL_REMESSA = 952"));
        marca(d, 123);
        dialogs->answerMessage(kel::ui::mrYes);
        // The refusal names the instruction by its key, here 123, and comes after the confirmation
        // has been answered.
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Não é permitida a exclusão da instrução 123 pois já foi gerado o arquivo!"));
        d.b_Exclui->click();
    });
    EXPECT_EQ(naRemessa(952), 1);
}

// A remittance with a sending date opens locked, with undo as the one action of those checked that
// is enabled. Undo clears the date and gives the other actions back, but the file name and the
// user stay in the row.
TEST_F(DetalheRemessa, SentRemittanceIsLockedAndUndoKeepsFileAndUser)
{
    remessa(953, QDateTime(QDate(2026, 12, 10), QTime(0, 0)), QStringLiteral("/tmp/CB1012001.REM"));
    instrucao(963, 1000, 2, 953);
    abre(953, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        EXPECT_FALSE(d.b_Adiciona->isEnabled());
        EXPECT_FALSE(d.b_Exclui->isEnabled());
        EXPECT_FALSE(d.b_remove->isEnabled());
        EXPECT_FALSE(d.b_Enviar->isEnabled());
        EXPECT_TRUE(d.b_cancela->isVisible());
        EXPECT_TRUE(d.b_cancela->isEnabled());
        EXPECT_EQ(d.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Enviado"));
        EXPECT_EQ(d.DBT_Arquivo->text(), QStringLiteral("/tmp/CB1012001.REM"));
        dialogs->answerMessage(kel::ui::mrYes, QStringLiteral("Deseja desfazer essa remessa ?"));
        d.b_cancela->click();
        EXPECT_TRUE(d.b_Enviar->isEnabled());
        EXPECT_TRUE(d.b_Adiciona->isEnabled());
        EXPECT_TRUE(d.b_Exclui->isEnabled());
        EXPECT_FALSE(d.b_cancela->isEnabled());
        // The two spaces at the end belong to the expected value: the comparison is exact, and a
        // trimmed text would fail it.
        EXPECT_EQ(d.CDS_InstrucaoTitulo->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("Não Envio  "));
    });
    EXPECT_TRUE(valor(QStringLiteral("SELECT DATA_ENVIO FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA = 953")).isNull());
    // The query names no key, so it relies on 953 being the only remittance in the table.
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME_ARQUIVO || '|' || USUARIO FROM TORVA_FIN.REMESSA")).toString(),
              QStringLiteral("/tmp/CB1012001.REM|KELMORAN"));
}

// After the rename no employee row carries the user name KELMORAN, so the right to undo cannot be
// found. The button is then hidden, not merely disabled, even though the remittance has been sent.
TEST_F(DetalheRemessa, UndoNeedsTheEmployeesRight)
{
    remessa(954, QDateTime(QDate(2026, 12, 10), QTime(0, 0)), QStringLiteral("/tmp/x.REM"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_RH.FUNCIONARIO SET USERNAME = 'OUTRO' WHERE USERNAME = 'KELMORAN'"));
    abre(954, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) { EXPECT_FALSE(d.b_cancela->isVisible()); });
}

// The account already has number 7, from 2020. With yearly numbering switched on, the remittance
// made now starts again at 1 instead of going on from 7.
TEST_F(DetalheRemessa, YearlyNumberingStartsAtOneInANewYear)
{
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET NUMERACAO_REMESSA_ANUAL = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 10"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.REMESSA (SEQUENCIAL_REMESSA, CODIGO_EMPRESA, CODIGO_BANCO, DATA,"
                                " NUMERO_REMESSA, SEQUENCIAL_CONTA_CORRENTE) VALUES (955, 1, 237, :1, 7, 10)"),
                 {QDateTime(QDate(2020, 5, 5), QTime(0, 0))});
    EXPECT_EQ(adiciona(1, {}), 1);
    // Leaves out 955, the 2020 remittance, so the number read is that of the remittance `adiciona`
    // has just made.
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_REMESSA FROM TORVA_FIN.REMESSA WHERE SEQUENCIAL_REMESSA <> 955")).toInt(), 1);
}

// Two cases with different messages: 956 has a path whose file does not exist, and the message
// quotes the path; 957 has no path at all and gets the general text. Both carry number 1, so they
// are opened by key.
TEST_F(DetalheRemessa, FileLabelTellsAMissingFile)
{
    remessa(956, QDateTime(QDate(2026, 12, 10), QTime(0, 0)), QStringLiteral("/nao/existe/CB1012001.REM"));
    remessa(957);
    abre(956, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("/nao/existe/CB1012001.REM não localizado."));
        d.DBT_ArquivoClick();
    });
    abre(957, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Arquivo Inexistente ou não localizado."));
        d.DBT_ArquivoClick();
    });
}

// A long message of the remittance (a send to the service that ended without
// a recorded answer) or a long file path never widens the window: it stays
// as wide as it was, on a 1366 px screen, and the labels keep their texts.
TEST_F(DetalheRemessa, ALongMessageKeepsTheWindowsWidth)
{
    remessa(958);
    instrucao(968, 1000, 2, 958);
    const QString longa = QStringLiteral("Lote de registro de 40 boleto(s) enviado ao PlugBoleto por KELMORAN_SUPERVISOR em "
                                         "26/12/2026 03:00:00 sem resposta registrada: o PlugBoleto pode já ter o lote.");
    const QString caminho = QStringLiteral("/srv/cobranca/remessas/empresa_0001/banco_237/conta_12345/ano_2026/mes_12/"
                                           "CB2612001.REM");
    abre(958, [&](TF_ArquivoRemessa&, TF_ArquivoRemessaDetalhe& d) {
        // The layout's requests run, so the window takes the size its contents ask.
        const auto assenta = [&d] {
            // The first round of events delivers the layout requests already posted, activate()
            // then computes the layout at once, and the second round handles the resizes that
            // follow from it. Measuring earlier could read the old size.
            QCoreApplication::processEvents();
            if (d.layout())
                d.layout()->activate();
            QCoreApplication::processEvents();
        };
        d.show();
        assenta();
        // The reference width is taken before any long text is stored, and each later width is
        // compared with it.
        const int largura = d.width();
        ASSERT_LE(largura, 1366);
        // Brings the control's corner into the window's coordinates first, since a nested
        // control's own position is relative to its parent. Its right edge must then lie within
        // the window.
        const auto cabe = [&](QWidget* w) {
            const QRect r(w->mapTo(&d, QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), d.width()) << w->objectName().toStdString();
        };
        // The texts are set and cleared twice, because a width that grew a little with each
        // change, or did not come back after the clearing, could escape a single round.
        for (int vez = 0; vez < 2; ++vez) {
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = :1, NOME_ARQUIVO = :2 WHERE SEQUENCIAL_REMESSA = 958"),
                         {longa, caminho});
            // The row is changed directly in the table, so the open window has to be told to load
            // it again before the labels can be checked.
            d.MostraFalhas();
            assenta();
            EXPECT_EQ(d.width(), largura);
            // An unchanged width is not enough: a minimum wider than the screen would still force
            // the window open at the next layout.
            EXPECT_LE(d.minimumSizeHint().width(), 1366);
            EXPECT_EQ(d.LBL_Msgs->text(), longa);
            EXPECT_EQ(d.DBT_Arquivo->text(), caminho);
            cabe(d.LBL_Msgs);
            cabe(d.DBT_Arquivo);
            // The message wraps in the room it has: every word shows.
            EXPECT_GT(d.LBL_Msgs->height(), d.LBL_Situacao->fontMetrics().height() * 3 / 2);
            if (vez == 0)
                testsupport::saveScreenshot(d, QStringLiteral("remessa_detalhe_mensagem_longa"));
            db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.REMESSA SET MENSAGEM = NULL, NOME_ARQUIVO = NULL WHERE SEQUENCIAL_REMESSA = 958"));
            d.MostraFalhas();
            assenta();
            EXPECT_EQ(d.width(), largura);
        }
        d.hide();
    });
}

// The title reaches the manifest through its order: title 1000 to order 500, and order 500 to an
// item of manifest 1. While the manifest has no DATA_BAIXA nothing is linked, so the instruction
// is still pending for the second run, which links it once the date is set.
TEST_F(DetalheRemessa, CriterionFourTakesTitlesOfClosedManifestsOnly)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO)"
                                " VALUES (1000, 500)"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, DATA) VALUES (1, SYSDATE)"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_VEN.ITEM_ROMANEIO (SEQUENCIAL_ITEM_ROMANEIO, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO)"
                                " VALUES (1, 1, 500)"));
    EXPECT_EQ(adiciona(4, {}), 0);
    db().ExecSQL(QStringLiteral("UPDATE TORVA_VEN.ROMANEIO SET DATA_BAIXA = SYSDATE"));
    EXPECT_EQ(adiciona(4, {}), 1);
}

// The setting is cleared at both the bank and the account, as either row can hold one. The missing
// setting brings a warning but does not stop the remittance: it is saved without instructions, as
// number 1 of account 10.
TEST_F(DetalheRemessa, BankWithoutWriterWarnsAndSaveStoresTheRemittance)
{
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.BANCO SET REMESSA_COBRANCA_ELETRONICA = NULL WHERE CODIGO_BANCO = 237"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET REMESSA_COBRANCA_ELETRONICA = NULL"));
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            EXPECT_FALSE(d.DBEditNUMERO_REMESSA->isReadOnly());
            d.B_Grava->click();
            EXPECT_FALSE(d.isVisible());
        });
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("É necessário configurar a Remessa no Cadastro de Bancos!"));
        lista.B_Novo->click();
        // Back in Browse, the list has no insertion left open after the detail window saved and
        // closed.
        EXPECT_EQ(lista.Main_CDS->State(), kel::data::DataSetState::Browse);
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_REMESSA || '/' || SEQUENCIAL_CONTA_CORRENTE FROM TORVA_FIN.REMESSA")).toString(),
              QStringLiteral("1/10"));
}

// --- The add-instructions dialog ---------------------------------------------------

TEST_F(DetalheRemessa, CriterionOneSkipsAnInstructionFollowedByAValueChange)
{
    // A later abatement of the same title changes its value: the entry goes
    // with it later; criterion 1 links the abatement only.
    instrucao(970, 1000, 4, QVariant(), QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
    EXPECT_EQ(adiciona(1, {}), 1);
    // Title 1000 had two pending instructions, code 1 of 01/12 and code 4 of 05/12, and the count
    // above says that one was linked. This tells which one.
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_INSTRUCAO_COBRANCA FROM TORVA_FIN.INSTRUCAO_TITULO"
                                   " WHERE SEQUENCIAL_REMESSA IS NOT NULL")).toInt(),
              4);
}

TEST_F(DetalheRemessa, CriterionTwoTakesTheDaysAtMidnight)
{
    // The pending entry of title 1000 is dated 01/12/2026 00:00; one of 02/12 carries a time of day.
    instrucao(971, 1000, 2, QVariant(), QDateTime(QDate(2026, 12, 2), QTime(15, 0)));
    // Builds the setup for a period. The dates are captured by value because the returned function
    // runs later, when the dialog opens, after the parameters of this call are gone.
    const auto periodo = [](QDate de, QDate ate) {
        return [de, ate](TF_ArquivoRemessaDetalheAdiciona& a) {
            EXPECT_TRUE(a.cxDateEdit1->isEnabled());
            EXPECT_FALSE(a.Edit2->isEnabled());
            a.cxDateEdit1->setDate(de);
            a.cxDateEdit2->setDate(ate);
        };
    };
    // The end date means 02/12 at 00:00 and not the end of that day. The entry of 01/12 00:00
    // falls within the period, while 971, at 15:00 on 02/12, lies past its end and stays pending.
    EXPECT_EQ(adiciona(2, periodo(QDate(2026, 12, 1), QDate(2026, 12, 2))), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 971"
                                   " AND SEQUENCIAL_REMESSA IS NULL")).toInt(),
              1);
}

TEST_F(DetalheRemessa, CriterionThreeTakesOneTitle)
{
    // With the seeded instruction this makes two pending ones for title 1000. Criterion 3 goes by
    // the title number alone and links both, whatever their codes.
    instrucao(972, 1000, 2, QVariant());
    EXPECT_EQ(adiciona(3, [](TF_ArquivoRemessaDetalheAdiciona& a) {
                  EXPECT_FALSE(a.CheckBox1->isEnabled());
                  a.Edit2->setText(QStringLiteral("NF1000-1"));
              }),
              2);
    // An instruction already in a remittance is never linked again.
    EXPECT_EQ(adiciona(3, [](TF_ArquivoRemessaDetalheAdiciona& a) { a.Edit2->setText(QStringLiteral("NF1000-1")); }), 0);
}

// The borderô is set on the title only. Linking by criterion 5 must copy 77 to the instruction's
// own column, which `instrucao` and the seed data are not used to fill here.
TEST_F(DetalheRemessa, CriterionFiveWritesTheBordero)
{
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_BORDERO = 77 WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    EXPECT_EQ(adiciona(5, [](TF_ArquivoRemessaDetalheAdiciona& a) { a.Edit3->setText(QStringLiteral("77")); }), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT SEQUENCIAL_BORDERO FROM TORVA_FIN.INSTRUCAO_TITULO"
                                   " WHERE SEQUENCIAL_REMESSA IS NOT NULL")).toInt(),
              77);
}

// Four refusals in a row in the same open dialog, which must survive each of them. The remittance
// first gets one instruction of account 10, so that the last refusal, over a title of account 20,
// has an account to differ from.
TEST_F(DetalheRemessa, RefusalsKeepTheDialogOpenWithNothingLinked)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO,"
                                " NUMERO_TITULO_BANCO, CODIGO_BANCO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE,"
                                " SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, CODIGO_ESPECIE, VALOR, SITUACAO_APROVACAO,"
                                " HOMOLOGACAO, CODIGO_INDICE) VALUES (1010, 'NF1010-1', '1010', 237, 1, 1, 100, 20, 1, 'DM',"
                                " 99, 'A', 1, 1)"));
    instrucao(973, 1010, 1, QVariant());
    int ligadas = -1;
    listaModal([&](TF_ArquivoRemessa& lista) {
        escolheConta(lista, QStringLiteral("12345"));
        detalheModal([&](TF_ArquivoRemessaDetalhe& d) {
            adicionaModal(1, &d);
            d.b_Adiciona->click();
            // Instruction 973 is pending as well but its title belongs to account 20, so criterion
            // 1 links only the one of title 1000. The later checks need exactly this starting
            // point.
            ASSERT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 1);
            dialogs->answerModal([&](QDialog& dialogo) {
                auto& a = static_cast<TF_ArquivoRemessaDetalheAdiciona&>(dialogo);
                // A species that does not exist.
                a.CheckBox1->click();
                EXPECT_TRUE(a.Edit1->isEnabled());
                a.Edit1->setText(QStringLiteral("ZZ"));
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Espécie inexistente !"));
                a.B_OK->click();
                EXPECT_TRUE(a.isVisible());
                // A borderô that is missing, then one that is not a number.
                a.cxRadioButton5->click();
                // Switching to the borderô criterion unticks the species filter. The next OK is
                // thus refused for the missing borderô and no longer for the species ZZ.
                EXPECT_FALSE(a.CheckBox1->isChecked());
                dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Borderô não informado!"));
                a.B_OK->click();
                a.Edit3->setText(QStringLiteral("7x"));
                dialogs->answerMessage(kel::ui::mrOK);
                a.B_OK->click();
                // A title of another account than those in the remittance.
                a.cxRadioButton3->click();
                a.Edit2->setText(QStringLiteral("NF1010-1"));
                dialogs->answerMessage(kel::ui::mrOK,
                                       QStringLiteral("A conta da instrução a ser inserida é diferente das que já foram inseridas !"));
                a.B_OK->click();
                EXPECT_TRUE(a.isVisible());
                // Read while the dialog still exists. The variable starts at -1, so the 0 checked
                // at the end also proves that this handler ran through.
                ligadas = a.Vinculadas();
                return int(QDialog::Rejected);
            });
            d.b_Adiciona->click();
            EXPECT_EQ(d.CDS_InstrucaoTitulo->RecordCount(), 1);
        });
        lista.B_Novo->click();
    });
    EXPECT_EQ(ligadas, 0);
    // Counted back from the last box: the other account is 1, the borderô "7x" is 2 and the
    // missing borderô is 3. A box shown after these would shift the index.
    EXPECT_EQ(dialogs->shown[dialogs->shown.size() - 3].caption, QStringLiteral("Atenção"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT SEQUENCIAL_REMESSA FROM TORVA_FIN.INSTRUCAO_TITULO"
                                     " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 973")).isNull());
}

// Title 1000 is written off and has two pending instructions, code 1 from the seed and code 2 as
// 974. Only 974 may still go to the bank.
TEST_F(DetalheRemessa, WrittenOffTitleOnlyForTheWriteOffInstruction)
{
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = :1 WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
                 {QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    instrucao(974, 1000, 2, QVariant());   // 2: the company's write-off instruction
    EXPECT_EQ(adiciona(1, {}), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM TORVA_FIN.INSTRUCAO_TITULO"
                                   " WHERE SEQUENCIAL_REMESSA IS NOT NULL")).toInt(),
              974);
}

} // namespace

namespace {

// The lookups of the add dialog and of the detail window's account run on the
// demo data: pending titles of the bank and company under keys 1 and 2, the
// species, the borderôs, the accounts of the bank.
TEST_F(DetalheRemessa, LookupsRunOnTheDemoData)
{
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.BORDERO (SEQUENCIAL_BORDERO, CODIGO_EMPRESA, DATA) VALUES (77, 1, SYSDATE)"));
    db().ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_BORDERO = 77 WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 237)"));
    db().ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 1)"));
    TF_ArquivoRemessaDetalheAdiciona dialogo(nullptr, &db());
    // Runs a lookup's SQL as the search would, with its lines joined and its parameters set before
    // Open, and returns the first column of each row in the query's own order.
    const auto linhas = [this](const QStringList& sql, const QVariantMap& params = {}) {
        kel::db::Query q(&db());
        q.setSQL(sql.join(QLatin1Char('\n')));
        for (auto it = params.begin(); it != params.end(); ++it)
            q.ParamByName(it.key()).setValue(it.value());
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next())
            r << q.Fields(0).AsString();
        return r;
    };
    // The dialog's lookups are run without parameters: the bank and the company come from the
    // CLAUSULA_IN rows inserted above, 237 under key 1 and 1 under key 2.
    EXPECT_EQ(linhas(dialogo.ztPesquisa1->KelmoranOptions->SQL()), QStringList{QStringLiteral("NF1000-1")});
    EXPECT_EQ(linhas(dialogo.ztPesquisa2->KelmoranOptions->SQL()).size(), 3);
    EXPECT_EQ(linhas(dialogo.ztPesquisa3->KelmoranOptions->SQL()), QStringList{QStringLiteral("77")});
    TF_ArquivoRemessaDetalhe detalhe(&db());
    // The account lookup takes the bank and the company as named parameters instead. The order of
    // the result counts in the comparison: 12345 before 77777.
    EXPECT_EQ(linhas(detalhe.ztPesquisa1->KelmoranOptions->SQL(), {{QStringLiteral("CODIGO_BANCO"), 237}, {QStringLiteral("CODIGO_EMPRESA"), 1}}),
              QStringList{QStringLiteral("12345")} << QStringLiteral("77777"));
}

} // namespace
