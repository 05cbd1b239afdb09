// The window export of the remittance workbench, through the process's one
// library life: refused before connecting, modal (freed afterwards) and
// modeless (a second call brings the open window to the front).
#include "core/CoreTestSupport.h"
#include "VidaPropria.h"
#include "core/GlobalLibrary.h"
#include "host/Exports.h"
#include "support/TestSupport.h"
#include "workbench/ExibeJanela.h"
#include "workbench/remessa/TF_ArquivoRemessa.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using coretest::failureOf;

TEST(WindowExports, RemittanceListModalAndModeless)
{
    if (hosttest::rodouEmProcessoProprio())
        return;
    testsupport::ScriptedDialogsGuard dialogs;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("demo.db"));
    qunsetenv("KELMORAN_ROLE_PASSWORD");
    qunsetenv("KELMORAN_SETTINGS");
    KelmoranCreateDemoDatabase(database.toUtf8().constData(),
                               dir.filePath(QStringLiteral("kelmoran.ini")).toUtf8().constData());
    EXPECT_TRUE(failureOf([] { Ex_F_ArquivoRemessa(nullptr, true); }).contains(QStringLiteral("DBSyncXE")));
    const QByteArray text = "SERVER NAME=" + database.toLatin1() + "\r\nUSER NAME=KELMORAN\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1";
    DBSyncXE(nullptr, nullptr, text.constData());

    TF_ArquivoRemessa* aberta = nullptr;
    dialogs->answerModal([&](QDialog& d) {
        aberta = F_ArquivoRemessa;
        EXPECT_EQ(&d, F_ArquivoRemessa);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Arquivo de Remessa"));
        return int(QDialog::Rejected);
    });
    Ex_F_ArquivoRemessa(nullptr, true);
    EXPECT_NE(aberta, nullptr);
    EXPECT_EQ(F_ArquivoRemessa, nullptr);

    // Modeless: no clock check, the window stays; the second call keeps it.
    Global_Library->DBXConnection.ServerClock = [] { return QDateTime::currentDateTime().addSecs(5 * 3600); };
    Ex_F_ArquivoRemessa(nullptr, false);
    TF_ArquivoRemessa* primeira = F_ArquivoRemessa;
    ASSERT_NE(primeira, nullptr);
    EXPECT_TRUE(primeira->isVisible());
    Ex_F_ArquivoRemessa(nullptr, false);
    EXPECT_EQ(F_ArquivoRemessa, primeira);
    EXPECT_TRUE(dialogs->shown.size() == 1);
    delete primeira;
    EXPECT_EQ(F_ArquivoRemessa, nullptr);
    LibExit();
}

} // namespace
