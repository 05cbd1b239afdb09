#pragma once
#include "support/TestSupport.h"
#include <QString>
#include <memory>

class QWidget;
namespace kel::db {
class Connection;
}

namespace windowtest {

// Saves a picture of the window for a reviewer: under $KELMORAN_SCREENSHOT_DIR,
// else "screenshots" beside the test program. Returns the file written.
QString saveScreenshot(QWidget& window, const QString& name);

// Makes the window the active one and waits until it is, so that focus and
// key events behave as on a desktop.
bool activate(QWidget& window);

// A fresh demo database; rights of the demo user: null QVariant leaves the
// user without a rights row.
std::unique_ptr<kel::db::Connection> demoDatabase();
void setRights(kel::db::Connection& c, const QVariant& noInsert, const QVariant& noUpdate, const QVariant& noDelete);

} // namespace windowtest
