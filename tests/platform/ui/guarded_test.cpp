#include "platform/db/DbError.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Format.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"
#include <functional>
#include <gtest/gtest.h>

using namespace kel::ui;

TEST(Guarded, ExceptionLeavingTheHandlerIsShownInAnErrorBox)
{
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
        testsupport::ScriptedDialogsGuard d;
        d->answerMessage(mrOK);
        EXPECT_FALSE(guarded(c.raise));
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

TEST(Guarded, ExceptionTextOfNothingIsEmpty)
{
    EXPECT_EQ(exceptionText(nullptr), "");
    EXPECT_EQ(exceptionText(std::make_exception_ptr(std::runtime_error("Falha"))), "Falha");
}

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
    d->answerMessage(mrOK, "Registro gravado");
    dialogs().showMessage("Registro gravado.");
    ASSERT_EQ(d->shown.size(), 1);
    EXPECT_EQ(d->shown[0].caption, "Kelmoran");
    EXPECT_EQ(d->shown[0].icon, MsgIcon::None);
    EXPECT_EQ(d->shown[0].buttons, MsgButtons::OK);
}
