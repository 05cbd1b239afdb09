// Where the keyboard lands once a modal window or a box of the Qt dialog
// service closes: on the window that opened it, on the control that had its
// focus, whatever else happened to the focus while the modal one was up.
#include "platform/ui/DialogService.h"
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kel::ui;

namespace {

// A window with two edits, as a list window with its filter and its grid.
struct Janela {
    explicit Janela(const char* nome)
    {
        w.setObjectName(QLatin1String(nome));
        w.setWindowTitle(QLatin1String(nome));
        auto* l = new QVBoxLayout(&w);
        primeiro = new QLineEdit(&w);
        segundo = new QLineEdit(&w);
        l->addWidget(primeiro);
        l->addWidget(segundo);
        w.resize(300, 120);
    }
    QWidget w;
    QLineEdit* primeiro;
    QLineEdit* segundo;
};

bool ativa(QWidget& w)
{
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

// Once the modal window has closed, what the window system does with the
// activation arrives as events: the state is read when they have settled.
bool assenta(QWidget& janela, QWidget& foco)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &janela && QApplication::focusWidget() == &foco; },
                           2000);
}

// Acts on the next modal window that is up, from inside its own loop, as the
// operator (and whatever else moves the focus) would.
void naModal(std::function<void(QWidget&)> acao)
{
    auto feito = std::make_shared<bool>(false);
    auto* t = new QTimer;
    QObject::connect(t, &QTimer::timeout, [t, feito, acao] {
        QWidget* m = QApplication::activeModalWidget();
        if (*feito || !m || !m->isVisible())
            return;
        *feito = true;
        t->deleteLater();
        acao(*m);
    });
    t->start(10);
}

class FocoAposModal : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDialogService(makeQtDialogService());
        abridora.w.show();
        outra.w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&abridora.w));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&outra.w));
        ASSERT_TRUE(ativa(abridora.w));
        abridora.segundo->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), abridora.segundo);
    }
    // While the modal window is up, the focus of the opener moves to its
    // other edit (a timer, the window system): the opener gets back the
    // control it had when the modal one opened, not the one left last.
    void moveOFocoDaAbridora() { abridora.primeiro->setFocus(Qt::OtherFocusReason); }

    Janela abridora{"abridora"};
    Janela outra{"outra"};
};

TEST_F(FocoAposModal, TheOpenerGetsTheKeysBackOnTheControlItHadAfterEveryKindOfModalWindow)
{
    struct Caso {
        const char* nome;
        std::function<void()> abre;
    };
    const Caso casos[] = {
        {"a box answered with Enter",
         [this] {
             naModal([this](QWidget& caixa) {
                 moveOFocoDaAbridora();
                 QTest::keyClick(&caixa, Qt::Key_Return);
             });
             EXPECT_EQ(dialogs().messageBox(QStringLiteral("Atenção"), QStringLiteral("Continua?"), MsgIcon::Question,
                                            MsgButtons::YesNo),
                       int(mrYes));
         }},
        {"a dialog owned by the other window",
         [this] {
             QDialog d(&outra.w);
             naModal([this](QWidget& w) {
                 moveOFocoDaAbridora();
                 static_cast<QDialog&>(w).done(QDialog::Accepted);
             });
             EXPECT_EQ(dialogs().execModal(d), int(QDialog::Accepted));
         }},
        {"a dialog without owner",
         [this] {
             QDialog d;
             naModal([this](QWidget& w) {
                 moveOFocoDaAbridora();
                 static_cast<QDialog&>(w).done(QDialog::Rejected);
             });
             EXPECT_EQ(dialogs().execModal(d), int(QDialog::Rejected));
         }},
        {"a file dialog cancelled",
         [this] {
             naModal([this](QWidget& w) {
                 moveOFocoDaAbridora();
                 static_cast<QDialog&>(w).reject();
             });
             EXPECT_EQ(dialogs().openFile(FileDialogOptions{}), QString());
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(ativa(abridora.w));
        abridora.segundo->setFocus();
        c.abre();
        EXPECT_TRUE(assenta(abridora.w, *abridora.segundo))
            << "active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
            << ", focus: " << (QApplication::focusWidget() == abridora.primeiro ? "the opener's other edit" : "elsewhere");
    }
}

// A box over a box: each one closed gives the keys to the window under it
// that opened it, and the first window gets them back last.
TEST_F(FocoAposModal, NestedModalWindowsGiveTheKeysBackInTurn)
{
    QDialog janela(&outra.w);
    auto* edit = new QLineEdit(&janela);
    new QVBoxLayout(&janela);
    janela.layout()->addWidget(edit);
    auto* rodada = new QLineEdit(&janela);
    janela.layout()->addWidget(rodada);
    bool focoNaJanela = false;
    naModal([&](QWidget&) {
        edit->setFocus();
        naModal([&](QWidget& caixa) {
            rodada->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(&caixa, Qt::Key_Return);
        });
        dialogs().messageBox(QStringLiteral("Atenção"), QStringLiteral("Primeiro"), MsgIcon::Information, MsgButtons::OK);
        focoNaJanela = assenta(janela, *edit);
        moveOFocoDaAbridora();
        janela.done(QDialog::Accepted);
    });
    dialogs().execModal(janela);
    EXPECT_TRUE(focoNaJanela);
    EXPECT_TRUE(assenta(abridora.w, *abridora.segundo));
}

} // namespace
