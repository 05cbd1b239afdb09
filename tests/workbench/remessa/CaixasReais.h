#pragma once
// The application's own dialogs in real modal loops, for a stretch of a test:
// a box or a search opened on the way runs its own event loop (as the
// operator meets it), and a timer answers whatever the program waits on at
// the time (a box by the letter of its default button) (a box just answered has left the window under it waiting only
// once the code that opened the box has returned; see LacosModais).
// The mouse goes through the window system's road (a press on a window that
// a box blocks reaches nothing), so a click lost to a box is lost here too.
#include "support/LacosModais.h"
#include "support/TestSupport.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace workbenchtest {

class CaixasReais {
public:
    explicit CaixasReais(testsupport::ScriptedDialogsGuard& roteiro)
        : m_roteiro(&*roteiro, [](kel::ui::ScriptedDialogs*) {}), m_lacos(testsupport::LacosModais::instala())
    {
        QObject::connect(&m_responde, &QTimer::timeout, [this] { responde(); });
        m_responde.start(5);
    }
    ~CaixasReais() { kel::ui::setDialogService(m_roteiro); }

    // Texts of the boxes that came up, in order.
    QStringList textos;
    // The most boxes that stood open at one time.
    int maisAbertas = 0;
    // Class names of the other modal windows that came up (answered by Esc).
    QStringList janelas;
    // Runs while each box is up, before it is answered.
    std::function<void()> comACaixaAberta;
    // Leaves each other modal window; unset, Esc leaves it.
    std::function<void(QDialog&)> fechaJanela;

private:
    void responde()
    {
        int abertas = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                ++abertas;
        maisAbertas = std::max(maisAbertas, abertas);
        QWidget* m = m_lacos->emRepouso();
        if (!m)
            return;
        if (auto* caixa = qobject_cast<QMessageBox*>(m)) {
            // A box answered is let go a moment later, as Qt shows a
            // keyboard click: it is not answered again meanwhile.
            if (caixa == m_respondida)
                return;
            m_respondida = caixa;
            textos << caixa->text();
            if (comACaixaAberta)
                comACaixaAberta();
            // The default button, by the letter its caption underlines.
            QTest::keyClick(caixa, letraDoPadrao(*caixa));
        } else if (auto* janela = qobject_cast<QDialog*>(m)) {
            janelas << QString::fromLatin1(m->metaObject()->className());
            if (fechaJanela)
                fechaJanela(*janela);
            else
                // Through the window, as the window system delivers a key: to
                // the control that has the focus in it.
                QTest::keyClick(m->windowHandle(), Qt::Key_Escape);
        }
    }

    static Qt::Key letraDoPadrao(QMessageBox& caixa)
    {
        QAbstractButton* padrao = caixa.defaultButton();
        if (!padrao && !caixa.buttons().isEmpty())
            padrao = caixa.buttons().constFirst();
        const QKeySequence letra = padrao ? QKeySequence::mnemonic(padrao->text()) : QKeySequence();
        EXPECT_FALSE(letra.isEmpty()) << "a box button without an access key: " << (padrao ? padrao->text().toStdString() : "");
        return letra.isEmpty() ? Qt::Key_Return : letra[0].key();
    }

    std::shared_ptr<kel::ui::ScriptedDialogs> m_roteiro;
    QPointer<QMessageBox> m_respondida;
    std::shared_ptr<testsupport::LacosModais> m_lacos;
    QTimer m_responde;
};

// Where a click lands on a control: the indicator of a radio button or a
// check box (the text beside it may lie past the control's hit area), the
// middle of anything else; in the coordinates of its window.
inline QPoint pontoDeClique(QWidget* alvo)
{
    const QPoint local = qobject_cast<QRadioButton*>(alvo) ? QPoint(8, alvo->height() / 2) : alvo->rect().center();
    return alvo->mapTo(alvo->window(), local);
}

// A press on a window that is not the active one activates it first, as the
// window system does (the offscreen one leaves the activation with a modal
// window that has just closed); a window that a modal one blocks stays as it
// is, and the press reaches nothing.
inline void ativaAoClicar(QWidget* janela)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (janela->isActiveWindow() || (modal && modal != janela))
        return;
    QApplication::setActiveWindow(janela);
    EXPECT_TRUE(QTest::qWaitForWindowActive(janela));
}

// A press on the control, then its release; what the press set going
// (a check that runs once the focus has moved) runs before the release,
// and the release comes while any box it opened is still up, as the window
// system delivers them.
inline void clicaComPausa(QWidget* alvo)
{
    ativaAoClicar(alvo->window());
    QWindow* janela = alvo->window()->windowHandle();
    const QPoint p = pontoDeClique(alvo);
    QTest::mousePress(janela, Qt::LeftButton, {}, p);
    bool solto = false;
    QTimer::singleShot(0, [janela, p, &solto] {
        QTest::mouseRelease(janela, Qt::LeftButton, {}, p);
        solto = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&solto] { return solto; }));
    QCoreApplication::processEvents();
}

// A press and its release at once, then whatever they set going.
inline void clicaDeUmaVez(QWidget* alvo)
{
    ativaAoClicar(alvo->window());
    QWindow* janela = alvo->window()->windowHandle();
    QTest::mouseClick(janela, Qt::LeftButton, {}, pontoDeClique(alvo));
    QCoreApplication::processEvents();
}

} // namespace workbenchtest
