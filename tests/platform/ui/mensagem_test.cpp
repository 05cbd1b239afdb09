/*
 * Checks how ExibeMensagem turns a message kind into a box with a caption, an icon and a set of
 * buttons, and that it hands back the button pressed. The scripted dialogs supply the press and
 * record the box, so no window opens.
 */
#include "platform/ui/Mensagem.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using kel::ui::MsgButtons;
using kel::ui::MsgIcon;
using kel::ui::mrNo;
using kel::ui::mrOK;
using kel::ui::mrYes;

TEST(ExibeMensagem, EachKindHasItsCaptionIconButtonsAndResult)
{
    struct Case {
        TtipoMensagem tipo;
        QString caption;
        MsgIcon icon;
        MsgButtons buttons;
        int pressed;
    };
    // Confirmation appears twice because it alone offers two buttons: the same box must return
    // mrYes or mrNo according to the press.
    const QList<Case> cases{
        {alerta, ".:: Advertência ::.", MsgIcon::Warning, MsgButtons::OK, mrOK},
        {erro, ".:: Erro ::.", MsgIcon::Error, MsgButtons::OK, mrOK},
        {confirmacao, ".:: Confirmação ::.", MsgIcon::Question, MsgButtons::YesNo, mrYes},
        {confirmacao, ".:: Confirmação ::.", MsgIcon::Question, MsgButtons::YesNo, mrNo},
        {informacao, ".:: Informação ::.", MsgIcon::Information, MsgButtons::OK, mrOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        testsupport::ScriptedDialogsGuard d;
        d->answerMessage(c.pressed, "Layout");
        EXPECT_EQ(ExibeMensagem("Layout não suportado", c.tipo), c.pressed);
        ASSERT_EQ(d->shown.size(), 1);
        EXPECT_EQ(d->shown[0].caption, c.caption);
        EXPECT_EQ(d->shown[0].text, "Layout não suportado");
        EXPECT_EQ(d->shown[0].icon, c.icon);
        EXPECT_EQ(d->shown[0].buttons, c.buttons);
    }
}

// Valid ordinals run from 0 to 3, so 4 and 7 lie above the range and -1 below it. No answer is
// queued, as no box may open.
TEST(ExibeMensagem, KindOutsideTheFourShowsNothingAndReturnsZero)
{
    testsupport::ScriptedDialogsGuard d;
    for (int ordinal : {4, 7, -1}) {
        EXPECT_EQ(ExibeMensagem("x", static_cast<TtipoMensagem>(ordinal)), 0) << ordinal;
    }
    EXPECT_TRUE(d->shown.isEmpty());
}

TEST(ExibeMensagem, KindsKeepTheirOrdinals)
{
    EXPECT_EQ(int(alerta), 0);
    EXPECT_EQ(int(erro), 1);
    EXPECT_EQ(int(confirmacao), 2);
    EXPECT_EQ(int(informacao), 3);
}
