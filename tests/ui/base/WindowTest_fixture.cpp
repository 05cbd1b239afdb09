/*
 * Gives window tests an active window, pictures of it, an in-memory demo database and a known
 * rights row for its user.
 */
#include "support/TestSupport.h"
#include "WindowTest.h"
#include "hostdb/HostDb.h"
#include "platform/db/Connection.h"
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace windowtest {

QString saveScreenshot(QWidget& window, const QString& name)
{
    return testsupport::saveScreenshot(window, name);
}

bool activate(QWidget& window)
{
    // A window already on screen is not shown again; the wait gives up after two seconds and
    // returns false.
    if (!window.isVisible())
        window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window, 2000);
}

std::unique_ptr<kel::db::Connection> demoDatabase()
{
    return hostdb::openDemoInMemory();
}

void setRights(kel::db::Connection& c, const QVariant& noInsert, const QVariant& noUpdate, const QVariant& noDelete)
{
    // Deleting first lets a test call this repeatedly and still have one row. Both statements
    // upper-case the name, so they meet the same key.
    c.ExecSQL(QStringLiteral("DELETE FROM TORVA.DIREITO_USUARIO WHERE USUARIO = :1"), {c.UserName.toUpper()});
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.DIREITO_USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
                             "VALUES (:1, :2, :3, :4)"),
              {c.UserName.toUpper(), noInsert, noUpdate, noDelete});
}

} // namespace windowtest
