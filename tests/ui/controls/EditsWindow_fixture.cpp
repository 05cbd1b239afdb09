/*
 * Puts an edit under test in a small active window with a second edit below it, which holds the
 * focus at the start.
 */
#include "support/TestSupport.h"
#include "EditsWindow.h"
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

namespace editstest {

bool EditsWindow::show(QLineEdit* edit)
{
    auto* layout = new QVBoxLayout(&window);
    // The window becomes the edit's parent and would delete it, so the edit must be on the heap or
    // be destroyed before the window.
    edit->setParent(&window);
    layout->addWidget(edit);
    next = new QLineEdit(&window);
    next->setObjectName(QStringLiteral("next"));
    layout->addWidget(next);
    window.resize(240, 80);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window, 2000))
        return false;
    // The test decides when the edit takes the focus.
    next->setFocus();
    settle();
    return QApplication::focusWidget() == next;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QString saveScreenshot(QWidget& widget, const QString& name)
{
    return testsupport::saveScreenshot(widget, name);
}

} // namespace editstest
