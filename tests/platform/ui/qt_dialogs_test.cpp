#include "platform/ui/DialogService.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kel::ui;

namespace {

// Acts on the first modal window of type W that the call under test opens
// (from inside its modal loop). A watchdog rejects whatever is still modal
// after a few seconds, so that a broken test fails instead of hanging; both
// timers end with the test's scope.
template <class W>
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(W*)> act)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, act] {
            if (acted)
                return;
            if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
                acted = true;
                act(w);
            }
        });
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                timedOut = true;
                d->reject();
            }
        });
        m_poll.start(10);
        m_watchdog.start(5000);
    }
    bool acted = false;
    bool timedOut = false;

private:
    QTimer m_poll;
    QTimer m_watchdog;
};

} // namespace

TEST(QtDialogs, MessageBoxButtonsCarryPortugueseTextsAndTheOriginalsResults)
{
    struct Case {
        MsgButtons buttons;
        QStringList texts;
        QString press;
        int result;
    };
    const QList<Case> cases{
        {MsgButtons::OK, {"&OK"}, "&OK", mrOK},
        {MsgButtons::OKCancel, {"&OK", "&Cancelar"}, "&Cancelar", mrCancel},
        {MsgButtons::YesNo, {"&Sim", "&Não"}, "&Sim", mrYes},
        {MsgButtons::YesNo, {"&Sim", "&Não"}, "&Não", mrNo},
        {MsgButtons::YesNoCancel, {"&Sim", "&Não", "&Cancelar"}, "&Cancelar", mrCancel},
    };
    auto service = makeQtDialogService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press.toStdString());
        QStringList seen;
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalDriver<QMessageBox> driver([&](QMessageBox* box) {
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                seen << b->text();
                if (b->text() == c.press)
                    target = b;
            }
            if (target)
                target->click();
            else
                box->close();
        });
        const int result = service->messageBox(".:: Confirmação ::.", "Confirma <b>a</b>?", MsgIcon::Question, c.buttons);
        ASSERT_TRUE(driver.acted);
        EXPECT_FALSE(driver.timedOut);
        EXPECT_EQ(result, c.result);
        seen.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(caption, ".:: Confirmação ::.");
        EXPECT_EQ(text, "Confirma <b>a</b>?");
        EXPECT_EQ(icon, QMessageBox::Question);
    }
}

TEST(QtDialogs, SaveDialogTakesTheOriginalsFilterAndAddsTheDefaultExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto service = makeQtDialogService();
    FileDialogOptions o;
    o.title = "Salvar planilha";
    o.filter = "Planilhas|*.xls|Todos|*.*";
    o.defaultExt = "xls";
    o.initialDir = dir.path();
    o.fileName = "relatorio";  // the proposed name, accepted as it stands
    QString title;
    QStringList filters;
    ModalDriver<QFileDialog> driver([&](QFileDialog* d) {
        title = d->windowTitle();
        filters = d->nameFilters();
        static_cast<QDialog*>(d)->accept();  // the file dialog's own accept, through the public base
    });
    const QString chosen = service->saveFile(o);
    ASSERT_TRUE(driver.acted);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(title, "Salvar planilha");
    EXPECT_EQ(filters, QStringList({"Planilhas (*.xls)", "Todos (*.*)"}));
    EXPECT_EQ(chosen, QDir(dir.path()).filePath("relatorio.xls"));
}

TEST(QtDialogs, CancelledFileDialogGivesAnEmptyPath)
{
    auto service = makeQtDialogService();
    ModalDriver<QFileDialog> driver([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(service->openFile(FileDialogOptions{}), "");
    EXPECT_TRUE(driver.acted);
    EXPECT_FALSE(driver.timedOut);
}

// A short question under a long caption: the box is wide enough for the
// caption in a title bar's bold face and the title bar's buttons.
TEST(QtDialogs, MessageBoxIsWideEnoughForItsWholeCaption)
{
    auto service = makeQtDialogService();
    for (const QString& caption : {QStringLiteral(".:: Confirmar Processamento do Retorno ::."),
                                   QStringLiteral(".:: Advertência ::.")}) {
        SCOPED_TRACE(caption.toStdString());
        int largura = 0;
        ModalDriver<QMessageBox> driver([&](QMessageBox* box) {
            largura = box->width();
            box->buttons().first()->click();
        });
        service->messageBox(caption, QStringLiteral("Continuar?"), MsgIcon::Question, MsgButtons::YesNo);
        ASSERT_TRUE(driver.acted);
        QFont negrito = QApplication::font();
        negrito.setBold(true);
        EXPECT_GE(largura, QFontMetrics(negrito).horizontalAdvance(caption) + 100);
    }
}

// Every button of every box answers to its access key as the operator types
// it to the box: Alt and the letter, or the letter alone; a letter no button
// has leaves the box up.
TEST(QtDialogs, EveryBoxButtonAnswersToItsLetterWithAltOrAlone)
{
    struct Botao {
        Qt::Key letra;
        int result;
    };
    const struct {
        MsgButtons buttons;
        QList<Botao> botoes;
    } caixas[] = {
        {MsgButtons::OK, {{Qt::Key_O, mrOK}}},
        {MsgButtons::OKCancel, {{Qt::Key_O, mrOK}, {Qt::Key_C, mrCancel}}},
        {MsgButtons::YesNo, {{Qt::Key_S, mrYes}, {Qt::Key_N, mrNo}}},
        {MsgButtons::YesNoCancel, {{Qt::Key_S, mrYes}, {Qt::Key_N, mrNo}, {Qt::Key_C, mrCancel}}},
    };
    auto service = makeQtDialogService();
    for (const auto& caixa : caixas) {
        for (const Botao& b : caixa.botoes) {
            for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers()}) {
                SCOPED_TRACE(QStringLiteral("buttons %1, key %2%3")
                                 .arg(int(caixa.buttons))
                                 .arg(QChar(b.letra))
                                 .arg(mods ? QStringLiteral(" with Alt") : QString())
                                 .toStdString());
                bool continuouAberta = false;
                ModalDriver<QMessageBox> driver([&](QMessageBox* box) {
                    // The box in front, as the window manager puts it; the
                    // keys go to whatever has the focus in it.
                    QApplication::setActiveWindow(box);
                    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
                    QWidget* alvo = QApplication::focusWidget();
                    ASSERT_NE(alvo, nullptr);
                    ASSERT_EQ(alvo->window(), box);
                    QTest::keyClick(alvo, Qt::Key_Q, mods);
                    continuouAberta = box->isVisible();
                    QTest::keyClick(alvo, b.letra, mods);
                });
                const int result = service->messageBox(QStringLiteral("Atenção"), QStringLiteral("Continua?"),
                                                       MsgIcon::Question, caixa.buttons);
                ASSERT_TRUE(driver.acted);
                EXPECT_FALSE(driver.timedOut);
                EXPECT_TRUE(continuouAberta);
                EXPECT_EQ(result, b.result);
            }
        }
    }
}
