// The account of modal runs that scripts acting as the operator go by: the
// window the program waits on, and the moments when it waits on none, though
// a window is the active modal one.
#include "support/LacosModais.h"
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testsupport::LacosModais;

namespace {

class LacosModaisTest : public ::testing::Test {
protected:
    ~LacosModaisTest() override { kel::ui::setDialogService(kel::ui::makeQtDialogService()); }
    std::shared_ptr<LacosModais> lacos = LacosModais::instala();
};

// A window closed in its run leaves the one under it active at once; that
// one is waited on only when the code that opened the closed one has
// returned.
TEST_F(LacosModaisTest, TheWindowUnderOneClosedInItsRunIsWaitedOnOnlyOnceItsOpenerHasReturned)
{
    QDialog externa;
    QDialog interna(&externa);
    QWidget* naExterna = nullptr;
    QWidget* naInterna = nullptr;
    QWidget* modalAoFechar = nullptr;
    QWidget* emRepousoAoFechar = reinterpret_cast<QWidget*>(1);
    QWidget* aoVoltar = nullptr;
    QTimer::singleShot(0, &externa, [&] {
        naExterna = lacos->emRepouso();
        QTimer::singleShot(0, &interna, [&] {
            naInterna = lacos->emRepouso();
            interna.done(QDialog::Rejected);
            modalAoFechar = QApplication::activeModalWidget();
            emRepousoAoFechar = lacos->emRepouso();
        });
        kel::ui::dialogs().execModal(interna);
        aoVoltar = lacos->emRepouso();
        externa.done(QDialog::Accepted);
    });
    EXPECT_EQ(kel::ui::dialogs().execModal(externa), int(QDialog::Accepted));
    EXPECT_EQ(naExterna, &externa);
    EXPECT_EQ(naInterna, &interna);
    // What a script reading the active modal widget would have acted on.
    EXPECT_EQ(modalAoFechar, &externa);
    EXPECT_EQ(emRepousoAoFechar, nullptr);
    EXPECT_EQ(aoVoltar, &externa);
    EXPECT_EQ(lacos->emRepouso(), nullptr);
}

// A box the service builds is known by its run once it shows itself; while
// it is up, and while a loop of the code's own turns inside a window's run
// (a wait for a server), the window under it is not waited on.
TEST_F(LacosModaisTest, ABoxAndALocalLoopInsideARunLeaveItsWindowNotWaitedOn)
{
    QDialog janela;
    bool viuACaixa = false;
    QWidget* aoFecharACaixa = reinterpret_cast<QWidget*>(1);
    QWidget* naEspera = reinterpret_cast<QWidget*>(1);
    QWidget* modalNaEspera = nullptr;
    int resposta = 0;
    QTimer::singleShot(0, &janela, [&] {
        QTimer::singleShot(0, [&] {
            auto* caixa = qobject_cast<QMessageBox*>(lacos->emRepouso());
            viuACaixa = caixa != nullptr;
            if (caixa)
                QTest::keyClick(caixa, Qt::Key_Return);
            aoFecharACaixa = lacos->emRepouso();
        });
        resposta = kel::ui::dialogs().messageBox(QStringLiteral("Atenção"), QStringLiteral("Continua?"),
                                                 kel::ui::MsgIcon::Question, kel::ui::MsgButtons::YesNo);
        QEventLoop espera;
        QTimer::singleShot(0, &espera, [&] {
            modalNaEspera = QApplication::activeModalWidget();
            naEspera = lacos->emRepouso();
            espera.quit();
        });
        espera.exec();
        janela.done(QDialog::Accepted);
    });
    kel::ui::dialogs().execModal(janela);
    EXPECT_TRUE(viuACaixa);
    EXPECT_EQ(resposta, int(kel::ui::mrYes));
    EXPECT_EQ(aoFecharACaixa, nullptr);
    EXPECT_EQ(modalNaEspera, &janela);
    EXPECT_EQ(naEspera, nullptr);
}

} // namespace
