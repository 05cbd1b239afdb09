/*
 * Checks a dialog service that shows nothing to an operator and takes its answers from a queue the
 * test fills first. Every request is recorded in order, and one that does not fit the queue is
 * reported through onUnexpected and answered as cancelled. Tests of the normal path install the
 * service with a guard and call it through dialogs(), as the program does. Tests of misses mostly
 * build a ScriptedDialogs of their own and collect the reports, because the guard's handler would
 * fail the running test.
 */
#include "platform/ui/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include <QDialog>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kel::ui;

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryRequest)
{
    testsupport::ScriptedDialogsGuard d;
    // The second argument is a fragment the box's text must hold: "Confirma" is found in "Confirma
    // a gravação?". The last answer queued names no fragment and serves the box "Pronto".
    d->answerMessage(mrYes, "Confirma");
    d->answerSave("/tmp/saida/relatorio.xls");
    d->answerDirectory("/tmp/saida");
    d->answerOpen("/tmp/entrada/ret.txt");
    d->answerMessage(mrOK);

    EXPECT_EQ(dialogs().messageBox("Cap", "Confirma a gravação?", MsgIcon::Question, MsgButtons::YesNo), mrYes);
    FileDialogOptions save;
    save.title = "Salvar";
    save.fileName = "relatorio";
    EXPECT_EQ(dialogs().saveFile(save), "/tmp/saida/relatorio.xls");
    EXPECT_EQ(dialogs().chooseDirectory("Diretório", "/tmp"), "/tmp/saida");
    FileDialogOptions open;
    open.title = "Abrir";
    open.filter = "Retorno|*.ret";
    EXPECT_EQ(dialogs().openFile(open), "/tmp/entrada/ret.txt");
    EXPECT_EQ(dialogs().messageBox("Fim", "Pronto", MsgIcon::Information, MsgButtons::OK), mrOK);
    EXPECT_FALSE(d->pending());

    const QList<ScriptedDialogs::Shown>& s = d->shown;
    // ASSERT, since the checks below index up to s[4] and must not run on a shorter list.
    ASSERT_EQ(s.size(), 5);
    const QStringList kinds{s[0].kind, s[1].kind, s[2].kind, s[3].kind, s[4].kind};
    EXPECT_EQ(kinds, QStringList({"message", "save", "directory", "open", "message"}));
    EXPECT_EQ(s[0].caption, "Cap");
    EXPECT_EQ(s[0].text, "Confirma a gravação?");
    EXPECT_EQ(s[0].icon, MsgIcon::Question);
    EXPECT_EQ(s[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(s[1].caption, "Salvar");
    // For a file dialog the record's text is the proposed file name; for a directory it is the
    // starting directory.
    EXPECT_EQ(s[1].text, "relatorio");
    EXPECT_EQ(s[2].caption, "Diretório");
    EXPECT_EQ(s[2].text, "/tmp");
    EXPECT_EQ(s[4].icon, MsgIcon::Information);
    // Only the save and the open are counted here, so the open request is fileRequests[1] although
    // it is shown[3].
    ASSERT_EQ(d->fileRequests.size(), 2);
    EXPECT_EQ(d->fileRequests[1].filter, "Retorno|*.ret");
}

TEST(ScriptedDialogs, SaveAnswerGetsTheDefaultExtensionWhenItHasNone)
{
    testsupport::ScriptedDialogsGuard d;
    d->answerSave("/tmp/relatorio");
    d->answerSave("/tmp/relatorio.csv");
    FileDialogOptions o;
    // The extension is given without its dot: "/tmp/relatorio" comes back as "/tmp/relatorio.xls",
    // while "/tmp/relatorio.csv" keeps the extension it has.
    o.defaultExt = "xls";
    EXPECT_EQ(dialogs().saveFile(o), "/tmp/relatorio.xls");
    EXPECT_EQ(dialogs().saveFile(o), "/tmp/relatorio.csv");
}

// Every way a request can miss the script: it is reported, answered as
// cancelled, and a queued answer of another request stays for that request.
TEST(ScriptedDialogs, UnexpectedRequestIsReportedAndCancelled)
{
    // One miss: script fills the queue, then request makes a single call. The results are held as
    // QVariant so that one table can compare button codes and paths alike.
    struct Case {
        const char* name;
        std::function<void(ScriptedDialogs&)> script;
        std::function<QVariant(ScriptedDialogs&)> request;
        QVariant cancelled;
        const char* reported;   // fragment of the description
        // True where the script queued an answer of another kind or for another text, which must
        // survive the miss.
        bool stillPending;
    };
    const QList<Case> cases{
        {"box with nothing queued", [](ScriptedDialogs&) {},
         [](ScriptedDialogs& s) { return QVariant(s.messageBox("Cap", "Texto X", MsgIcon::Error, MsgButtons::OK)); },
         QVariant(int(mrCancel)), "Texto X", false},
        {"box where a save is queued", [](ScriptedDialogs& s) { s.answerSave("/tmp/a.txt"); },
         [](ScriptedDialogs& s) { return QVariant(s.messageBox("Cap", "Outro", MsgIcon::Warning, MsgButtons::YesNo)); },
         QVariant(int(mrCancel)), "save", true},
        {"box whose text lacks the fragment", [](ScriptedDialogs& s) { s.answerMessage(mrYes, "Confirma"); },
         [](ScriptedDialogs& s) { return QVariant(s.messageBox("Cap", "Erro ao gravar", MsgIcon::Error, MsgButtons::OK)); },
         QVariant(int(mrCancel)), "Confirma", true},
        {"open with nothing queued", [](ScriptedDialogs&) {},
         [](ScriptedDialogs& s) { FileDialogOptions o; o.title = "Abrir retorno"; return QVariant(s.openFile(o)); },
         QVariant(QString()), "Abrir retorno", false},
        {"save where a box is queued", [](ScriptedDialogs& s) { s.answerMessage(mrOK); },
         [](ScriptedDialogs& s) { FileDialogOptions o; o.title = "Salvar"; return QVariant(s.saveFile(o)); },
         QVariant(QString()), "message", true},
        {"directory where an open is queued", [](ScriptedDialogs& s) { s.answerOpen("/tmp/x"); },
         [](ScriptedDialogs& s) { return QVariant(s.chooseDirectory("Pasta", "/tmp")); },
         QVariant(QString()), "Pasta", true},
        {"modal with nothing queued", [](ScriptedDialogs&) {},
         [](ScriptedDialogs& s) { QDialog dlg; dlg.setWindowTitle("Filtro"); return QVariant(s.execModal(dlg)); },
         QVariant(int(QDialog::Rejected)), "Filtro", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case, so that an answer left pending by one case cannot serve the
        // next.
        ScriptedDialogs s;
        QStringList reports;
        s.onUnexpected = [&](const QString& what) { reports << what; };
        c.script(s);
        EXPECT_EQ(c.request(s), c.cancelled);
        // A failure here leaves the whole test, so the cases after this one do not run; reports[0]
        // below needs the entry.
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(QString::fromUtf8(c.reported))) << reports[0].toStdString();
        EXPECT_EQ(s.pending(), c.stillPending);
        EXPECT_EQ(s.shown.size(), 1);  // recorded all the same
    }
}

TEST(ScriptedDialogs, MismatchedAnswerServesTheRequestItWasMeantFor)
{
    ScriptedDialogs s;
    QStringList reports;
    s.onUnexpected = [&](const QString& what) { reports << what; };
    // "Falhou" lacks the fragment, so the first box gets mrCancel and the answer stays queued;
    // "Confirma?" holds it and gets mrNo. That makes one report and an empty queue.
    s.answerMessage(mrNo, "Confirma");
    EXPECT_EQ(s.messageBox("Erro", "Falhou", MsgIcon::Error, MsgButtons::OK), mrCancel);
    EXPECT_EQ(s.messageBox("Conf", "Confirma?", MsgIcon::Question, MsgButtons::YesNo), mrNo);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_FALSE(s.pending());
}

TEST(ScriptedDialogs, ModalShowsTheWindowToTheDriverAndHidesItAfter)
{
    testsupport::ScriptedDialogsGuard d;
    bool visibleInDriver = false;
    d->answerModal([&](QDialog& dlg) {
        visibleInDriver = dlg.isVisible();
        // done() hides the dialog and stores 5 as its result, so the driver returns what the
        // dialog itself holds.
        dlg.done(5);
        return dlg.result();
    });
    d->answerModal([](QDialog&) { return int(QDialog::Accepted); });

    QDialog dlg;
    dlg.setWindowTitle("Localizar");
    EXPECT_EQ(dialogs().execModal(dlg), 5);
    EXPECT_TRUE(visibleInDriver);
    EXPECT_FALSE(dlg.isVisible());

    // A driver that leaves the window open: it is hidden all the same, and
    // the window holds the result as exec() would leave it.
    EXPECT_EQ(dialogs().execModal(dlg), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    // The second driver never touched the dialog, so this result can only have been stored by
    // execModal from the driver's return value.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    ASSERT_EQ(d->shown.size(), 2);
    EXPECT_EQ(d->shown[0].kind, "modal");
    EXPECT_EQ(d->shown[0].caption, "Localizar");
    EXPECT_EQ(d->shown[0].text, "QDialog");
}

TEST(ScriptedDialogs, ModalWindowIsHiddenWhenTheDriverThrows)
{
    testsupport::ScriptedDialogsGuard d;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a driver returning int.
    d->answerModal([](QDialog&) -> int { throw std::runtime_error("falha no driver"); });
    QDialog dlg;
    // The answer must also have left the queue by the time the exception gets out, or the guard's
    // destructor would fail this test for a pending answer.
    EXPECT_THROW(dialogs().execModal(dlg), std::runtime_error);
    EXPECT_FALSE(dlg.isVisible());
}

// With the tests' guard installed, a box the script did not expect fails the
// running test, and so do answers the test queued but nothing asked for.
TEST(ScriptedDialogs, GuardTurnsAnUnexpectedBoxIntoATestFailure)
{
    // The macro wants exactly one failure holding the given text. The inner EXPECT_EQ therefore
    // has to pass: the box is still answered mrCancel after the handler reports it.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ScriptedDialogsGuard d;
            EXPECT_EQ(dialogs().messageBox("Aviso", "Texto que ninguém esperava", MsgIcon::Warning, MsgButtons::OK), mrCancel);
        },
        "Texto que ninguém esperava");
    // Here the failure comes from the guard's destructor, so the guard must live inside the
    // captured block and end there.
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::ScriptedDialogsGuard d;
            d->answerMessage(mrOK);
        },
        "never asked for");
}
