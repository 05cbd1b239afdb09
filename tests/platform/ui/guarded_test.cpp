/*
 * Checks that an error leaving a handler ends as one error box instead of travelling on to the
 * caller. The first tests call guarded directly with functions that throw, abort or end normally;
 * the later ones send real key and close events to a widget whose filter or own handlers fail.
 * Scripted dialogs stand in for the boxes: answers are queued before the call, and what was shown
 * is read afterwards. The registry tests in between cover how that dialog service is installed and
 * replaced.
 */
#include "platform/db/DbError.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedEvents.h"
#include "support/TestSupport.h"
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kel::ui;

TEST(Guarded, ExceptionLeavingTheHandlerIsShownInAnErrorBox)
{
    // Each case throws a different type, from the program's own errors to a plain
    // std::runtime_error, and the box must carry the text of the exception unchanged.
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString text;
    };
    const QList<Case> cases{
        {"database", [] { throw kel::db::DbError("ORA-00942: tabela não existe"); }, "ORA-00942: tabela não existe"},
        {"conversion of a field", [] { throw kel::db::ConversionError("'abc' não é um número"); }, "'abc' não é um número"},
        {"text conversion", [] { throw kel::text::ConvertError("'1,2,3' não é um valor válido"); }, "'1,2,3' não é um valor válido"},
        {"code page", [] { throw kel::text::EncodeError("caractere 'Ω' na posição 3"); }, "caractere 'Ω' na posição 3"},
        {"standard", [] { throw std::runtime_error("Arquivo não encontrado"); }, "Arquivo não encontrado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new guard for each case starts with an empty record, so the size of 1 below counts
        // this case's box alone.
        testsupport::ScriptedDialogsGuard d;
        d->answerMessage(mrOK);
        EXPECT_FALSE(guarded(c.raise));
        // Asserted, not just expected, because the lines below index shown[0].
        ASSERT_EQ(d->shown.size(), 1);
        EXPECT_EQ(d->shown[0].kind, "message");
        EXPECT_EQ(d->shown[0].caption, "Kelmoran");
        EXPECT_EQ(d->shown[0].text, c.text);
        EXPECT_EQ(d->shown[0].icon, MsgIcon::Error);
        EXPECT_EQ(d->shown[0].buttons, MsgButtons::OK);
    }
}

TEST(Guarded, SilentAbortEndsTheHandlerWithoutABox)
{
    // No answer is queued, since an abort must not open a box. The flag after would turn true if
    // Abort returned to the handler; guarded still gives false, as it does for an error.
    testsupport::ScriptedDialogsGuard d;
    bool after = false;
    EXPECT_FALSE(guarded([&] {
        Abort();
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_TRUE(d->shown.isEmpty());
}

TEST(Guarded, HandlerThatEndsNormallyReturnsTrue)
{
    testsupport::ScriptedDialogsGuard d;
    int runs = 0;
    EXPECT_TRUE(guarded([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(d->shown.isEmpty());
}

// A null exception_ptr cannot be rethrown to get at its text, so it has to be handled apart and
// gives an empty string.
TEST(Guarded, ExceptionTextOfNothingIsEmpty)
{
    EXPECT_EQ(exceptionText(nullptr), "");
    EXPECT_EQ(exceptionText(std::make_exception_ptr(std::runtime_error("Falha"))), "Falha");
}

// Clearing with nullptr must not leave dialogs() without a service: the next call gives another
// object, which the failed cast shows is not a scripted one, and later calls return that same
// object.
TEST(DialogServiceRegistry, InstalledServiceIsUsedAndTheQtOneComesBackWhenCleared)
{
    auto mine = std::make_shared<ScriptedDialogs>();
    setDialogService(mine);
    EXPECT_EQ(&dialogs(), mine.get());
    setDialogService(nullptr);
    DialogService& fallback = dialogs();
    EXPECT_NE(&fallback, mine.get());
    EXPECT_EQ(dynamic_cast<ScriptedDialogs*>(&fallback), nullptr);
    EXPECT_EQ(&dialogs(), &fallback);  // created once
}

TEST(DialogServiceRegistry, ShowMessageIsAPlainBoxWithTheApplicationsName)
{
    testsupport::ScriptedDialogsGuard d;
    // The text given with the answer is the message without its final period.
    d->answerMessage(mrOK, "Registro gravado");
    dialogs().showMessage("Registro gravado.");
    ASSERT_EQ(d->shown.size(), 1);
    EXPECT_EQ(d->shown[0].caption, "Kelmoran");
    EXPECT_EQ(d->shown[0].icon, MsgIcon::None);
    EXPECT_EQ(d->shown[0].buttons, MsgButtons::OK);
}

// Handlers that Qt calls (key handlers, event filters, any event handler of a
// guarded widget): an error that leaves one is the operator's error box, never
// an exception through the event loop, and the event goes no further.
namespace {

// A filter failing on every key and on every close.
class FiltroQueFalha : public QObject {
public:
    // Has to be set before an event arrives, because calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> falha;
    int chamadas = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The call is counted before falha runs, so a call that throws is counted too. Other
        // events, such as the show or a key release, pass straight to the base class and leave the
        // count alone.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::Close) {
            ++chamadas;
            falha();
        }
        // Reached for a key or a close only when falha returns. The base answers false, which lets
        // the event go on to the widget.
        return QObject::eventFilter(watched, event);
    }
};

// An edit of the program's own whose handlers fail.
class EditQueFalha : public GuardedEvents<QLineEdit> {
public:
    std::function<void()> falha;
    int chamadas = 0;

protected:
    // Inserting the character is left to the base handler after falha, so a throw leaves the
    // edit's text as it was.
    void keyPressEvent(QKeyEvent* e) override
    {
        ++chamadas;
        falha();
        QLineEdit::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        ++chamadas;
        falha();
        QLineEdit::closeEvent(e);
    }
};

} // namespace

TEST(GuardedEvents, AnErrorLeavingAKeyOrCloseHandlerIsAnErrorBoxAndTheEventGoesNoFurther)
{
    struct Caso {
        const char* nome;
        bool filtro;   // the failing handler: an event filter, else the widget's own
        bool aborto;   // the silent abort instead of an error
    };
    const Caso casos[] = {
        {"event filter, error", true, false},
        {"event filter, silent abort", true, true},
        {"widget's own handler, error", false, false},
        {"widget's own handler, silent abort", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::ScriptedDialogsGuard d;
        // The first branch is made a std::function explicitly because two different lambdas have
        // no common type for the conditional operator.
        const std::function<void()> falha = c.aborto ? std::function<void()>([] { Abort(); })
                                                     : [] { throw kel::db::DbError("Parâmetro 'CODIGO_EMPRESA' sem valor"); };
        FiltroQueFalha filtro;
        filtro.falha = falha;
        EditQueFalha edit;
        // In the filter cases the edit's own handlers get a function that does nothing, not an
        // empty one, so the filter is the single source of the failure.
        edit.falha = c.filtro ? std::function<void()>([] {}) : falha;
        if (c.filtro)
            installGuardedEventFilter(&edit, &filtro);
        edit.show();
        // A reference, so that the checks after each event read the current count of whichever
        // handler is meant to fail.
        int& chamadas = c.filtro ? filtro.chamadas : edit.chamadas;

        // The abort cases queue nothing because no box may appear. In the error cases one answer
        // is queued for the key and one for the close.
        if (!c.aborto)
            d->answerMessage(mrOK, "Parâmetro 'CODIGO_EMPRESA' sem valor");
        EXPECT_NO_THROW(QTest::keyClick(&edit, Qt::Key_A));
        EXPECT_EQ(chamadas, 1);
        // The key was taken: it wrote nothing.
        EXPECT_EQ(edit.text(), "");

        // A failed close handler keeps the window open.
        if (!c.aborto)
            d->answerMessage(mrOK, "Parâmetro 'CODIGO_EMPRESA' sem valor");
        // Starts as true so that the check below passes only if close() really returned false.
        bool fechou = true;
        EXPECT_NO_THROW(fechou = edit.close());
        EXPECT_FALSE(fechou);
        EXPECT_TRUE(edit.isVisible());
        // One key press and one close make 2; the release sent by keyClick is not counted.
        EXPECT_EQ(chamadas, 2);

        // An answer still pending would mean that an expected box never appeared.
        EXPECT_FALSE(d->pending());
        ASSERT_EQ(d->shown.size(), c.aborto ? 0 : 2);
        for (const auto& s : d->shown) {
            EXPECT_EQ(s.icon, MsgIcon::Error);
            EXPECT_EQ(s.caption, "Kelmoran");
        }
    }
}

TEST(GuardedEvents, AGuardedFilterAnswersAsItsFilterAndComesOffAgain)
{
    testsupport::ScriptedDialogsGuard d;
    FiltroQueFalha filtro;
    bool falhar = false;
    // Reads falhar by reference, so the installed filter can be made to fail later without being
    // set up again.
    filtro.falha = [&] {
        if (falhar)
            throw std::runtime_error("falha");
    };
    QLineEdit edit;
    edit.show();
    installGuardedEventFilter(&edit, &filtro);
    installGuardedEventFilter(&edit, &filtro);   // twice: still one guard, one call per event
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(filtro.chamadas, 1);
    EXPECT_EQ(edit.text(), "a");   // a filter that lets the key pass
    removeGuardedEventFilter(&edit, &filtro);
    // From here the filter would throw if it were still attached. The count staying at 1, the text
    // growing from "a" to "ab" and the absence of a box show together that it is off.
    falhar = true;
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(filtro.chamadas, 1);
    EXPECT_EQ(edit.text(), "ab");
    EXPECT_TRUE(d->shown.isEmpty());
}
