#pragma once
// The keyboard as the operator uses it: keys go to whatever control has the
// focus of the active window, never to a control picked by the test.
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace workbenchtest {

// Makes w the active window (as the window manager does when it is shown).
inline bool ativa(QWidget& w)
{
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

inline QWidget* comFoco()
{
    QWidget* alvo = QApplication::focusWidget();
    return alvo ? alvo : QApplication::activeWindow();
}

inline void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* alvo = comFoco();
    ASSERT_NE(alvo, nullptr) << "no window has the focus";
    QTest::keyClick(alvo, key, mods);
}

inline void digita(const QString& texto)
{
    QWidget* alvo = comFoco();
    ASSERT_NE(alvo, nullptr) << "no window has the focus";
    QTest::keyClicks(alvo, texto);
}

// An accelerator (Alt and the caption's underlined letter): the button is
// pressed and let go a moment later, as Qt shows a keyboard click; its
// handler runs when it is let go, which this waits for.
inline void alt(Qt::Key key)
{
    const QPointer<QWidget> janela = QApplication::activeWindow();
    tecla(key, Qt::AltModifier);
    // The release comes from the button's own timer, whatever the load; a
    // button still down afterwards would be let go in the middle of the
    // test's next key.
    EXPECT_TRUE(QTest::qWaitFor([janela] {
        if (!janela)
            return true;
        for (QAbstractButton* b : janela->findChildren<QAbstractButton*>())
            if (b->isDown())
                return false;
        return true;
    })) << "a button pressed by Alt was never let go";
}

} // namespace workbenchtest
