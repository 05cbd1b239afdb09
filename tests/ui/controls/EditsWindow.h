#pragma once
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace editstest {

// A window with the edit under test followed by a plain edit that takes the
// focus when the operator leaves the first one.
struct EditsWindow {
    QWidget window;
    QLineEdit* next = nullptr;

    // Lays out the edit and the plain edit, shows the window and makes it the
    // active one (so that focus changes send their events).
    bool show(QLineEdit* edit);
};

// Lets the focus changes that a refusing edit has scheduled happen.
void settle();

// Saves a picture for a reviewer under "screenshots" beside the test program
// (or $KELMORAN_SCREENSHOT_DIR). Returns the file written.
QString saveScreenshot(QWidget& widget, const QString& name);

} // namespace editstest
