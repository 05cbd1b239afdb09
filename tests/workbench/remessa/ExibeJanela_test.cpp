// Showing a list window: the 3-hour clock tolerance of the modal show, the
// modeless show without it, and the global emptied after a modal show.
#include "WorkbenchFixture.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

using namespace workbenchtest;

namespace {

struct CasoRelogio {
    const char* nome;
    // Positive when the server is ahead. The limit itself is accepted: 3 * 3600 = 10800 seconds
    // opens the window, 10801 in either direction does not.
    qint64 diferencaSegundos;   // server minus local
    bool abre;
};

class RelogioTest : public WorkbenchTest, public ::testing::WithParamInterface<CasoRelogio> {};

TEST_P(RelogioTest, ModalOpensOnlyWithinThreeHours)
{
    const QDateTime local(QDate(2026, 12, 17), QTime(12, 0, 0));
    relogios(local.addSecs(GetParam().diferencaSegundos), local);
    // The reply is queued before the call, because ExibeJanela does not return until its dialog or
    // message has been answered.
    if (GetParam().abre)
        dialogs->answerModal([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Arquivo de Remessa"));
            // The global must still point to the window while it is on screen; it is emptied only
            // afterwards.
            EXPECT_EQ(&d, F_ArquivoRemessa);
            return int(QDialog::Rejected);
        });
    else
        dialogs->answerMessage(kel::ui::mrOK, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    // The result of new is not kept: the test relies on construction to set F_ArquivoRemessa,
    // which the next line passes on.
    new TF_ArquivoRemessa();
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    // Holds for the refused cases too, so a window that was never shown does not leave the global
    // set.
    EXPECT_EQ(F_ArquivoRemessa, nullptr);
    EXPECT_FALSE(dialogs->pending());
    // ASSERT rather than EXPECT, since the lines below index shown[0].
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown[0].kind, GetParam().abre ? QStringLiteral("modal") : QStringLiteral("message"));
    if (!GetParam().abre)
        EXPECT_EQ(dialogs->shown[0].icon, kel::ui::MsgIcon::Warning);
}

INSTANTIATE_TEST_SUITE_P(Tolerancia, RelogioTest,
                         ::testing::Values(CasoRelogio{"Adiantado2h59", 2 * 3600 + 59 * 60, true},
                                           CasoRelogio{"Adiantado3h", 3 * 3600, true},
                                           CasoRelogio{"Atrasado3h", -3 * 3600, true},
                                           CasoRelogio{"Adiantado3h00m01s", 3 * 3600 + 1, false},
                                           CasoRelogio{"Atrasado3h00m01s", -(3 * 3600 + 1), false}),
                         [](const ::testing::TestParamInfo<CasoRelogio>& i) { return std::string(i.param.nome); });

class ExibeJanelaTest : public WorkbenchTest {};

TEST_F(ExibeJanelaTest, ModelessIgnoresTheClocksAndStaysUntilClosed)
{
    const QDateTime local(QDate(2026, 12, 17), QTime(12, 0, 0));
    // Five hours is beyond the tolerance, so a modal show would give the warning here.
    relogios(local.addSecs(5 * 3600), local);
    new TF_ArquivoRemessa();
    // Kept for comparison and for closing; it dangles once the deferred delete below has run.
    TF_ArquivoRemessa* janela = F_ArquivoRemessa;
    kel::workbench::ExibeJanela(F_ArquivoRemessa, false);
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(F_ArquivoRemessa, janela);
    EXPECT_TRUE(janela->isVisible());
    // A second modeless call brings the open window to the front.
    EXPECT_TRUE(kel::workbench::TrazParaFrente(F_ArquivoRemessa));
    janela->close();
    // No event loop runs in the test, so the deletion that close() leaves pending has to be
    // delivered by hand before the global is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(F_ArquivoRemessa, nullptr);
}

// The modal show frees the window at once, and the window's own FormDestroy
// runs (not only the base's).
TEST_F(ExibeJanelaTest, ModalShowFreesTheWindowWithItsOwnFormDestroy)
{
    struct Janela : TF_ArquivoRemessa {
        QStringList* log = nullptr;
        // Dereferences log unchecked, so log must be set before the window is destroyed. A virtual
        // call made from a base destructor would not reach this override.
        void FormDestroy(QObject* Sender) override
        {
            *log << QStringLiteral("own FormDestroy");
            TF_ArquivoRemessa::FormDestroy(Sender);
        }
    };
    const QDateTime local(QDate(2026, 12, 17), QTime(12, 0, 0));
    relogios(local, local);
    dialogs->answerModal([](QDialog&) { return int(QDialog::Rejected); });
    QStringList log;
    // QPointer turns null when the object is destroyed. No deferred deletes are delivered here, so
    // isNull() below shows that the window was freed during the call.
    QPointer<Janela> janela = new Janela();
    janela->log = &log;
    kel::workbench::ExibeJanela(F_ArquivoRemessa, true);
    EXPECT_EQ(F_ArquivoRemessa, nullptr);
    EXPECT_TRUE(janela.isNull());
    // Comparing the whole list also proves that FormDestroy ran exactly once.
    EXPECT_EQ(log, QStringList{QStringLiteral("own FormDestroy")});
}

TEST_F(ExibeJanelaTest, AFailingServerClockReachesTheCaller)
{
    // A default QDateTime is invalid, so there is no server time to compare.
    db().ServerClock = [] { return QDateTime(); };
    db().Close();
    new TF_ArquivoRemessa();
    EXPECT_ANY_THROW(kel::workbench::ExibeJanela(F_ArquivoRemessa, true));
    // The global is emptied even when the call leaves by an exception.
    EXPECT_EQ(F_ArquivoRemessa, nullptr);
}

} // namespace
