// SYSDATE of an embedded database is one clock for every workstation that
// opens it: its wall-clock time in the zone the database records, whatever
// zone each machine is set to.
#include "platform/db/Connection.h"
#include "support/ZonaDaMaquina.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kel::db;

namespace {

using testsupport::ZonaDaMaquina;

QString banco(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("relogio.db"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE T (X)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// The wall clock of `zona` now, whole seconds, as SYSDATE reads (no zone).
QDateTime paredeEm(const char* zona)
{
    const QDateTime z = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(zona));
    const QTime t = z.time();
    return QDateTime(z.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
}

TEST(RelogioDoBanco, WorkstationsInOtherZonesReadTheClockOfTheZoneTheDatabaseRecorded)
{
    ZonaDaMaquina zona;
    QTemporaryDir dir;
    const QString path = banco(dir);
    zona.poe("America/Sao_Paulo");
    Connection primeira;
    primeira.Database = path;
    primeira.Open();
    // The first workstation records its zone (the host's database does as it creates one).
    primeira.registraZonaDoRelogio();
    const QDateTime antes = paredeEm("America/Sao_Paulo");
    const QDateTime daPrimeira = primeira.sysdate();
    EXPECT_LE(antes, daPrimeira);
    EXPECT_LE(daPrimeira, paredeEm("America/Sao_Paulo"));

    // A workstation twelve hours ahead in its zone, and one on UTC.
    for (const char* outra : {"Asia/Tokyo", "UTC0"}) {
        SCOPED_TRACE(outra);
        zona.poe(outra);
        Connection segunda;
        segunda.Database = path;
        segunda.Open();
        const QDateTime inicio = paredeEm("America/Sao_Paulo");
        const QDateTime lida = segunda.ExecSQLScalar(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDateTime();
        EXPECT_LE(inicio, lida);
        EXPECT_LE(lida, paredeEm("America/Sao_Paulo"));
        // The first workstation's own reading, after the machine moved: the same clock.
        EXPECT_LE(primeira.sysdate().secsTo(segunda.sysdate()), 1);
        EXPECT_GE(primeira.sysdate().secsTo(segunda.sysdate()), -1);
    }
}

// A file nobody recorded a zone in is left as it is: its clock is the machine's.
TEST(RelogioDoBanco, AFileWithoutARecordedZoneIsNotWrittenAtTheOpen)
{
    ZonaDaMaquina zona;
    zona.poe("Asia/Tokyo");
    QTemporaryDir dir;
    const QString path = banco(dir);
    const qint64 tamanho = QFileInfo(path).size();
    Connection c;
    c.Database = path;
    c.Open();
    const QDateTime lida = c.sysdate();
    c.Close();
    EXPECT_EQ(QFileInfo(path).size(), tamanho);
    EXPECT_LE(lida.secsTo(paredeEm("Asia/Tokyo")), 1);
    EXPECT_GE(lida.secsTo(paredeEm("Asia/Tokyo")), 0);
}

// A clock set on the connection still governs (the tests' servers).
TEST(RelogioDoBanco, AClockSetOnTheConnectionGoverns)
{
    QTemporaryDir dir;
    const QString path = banco(dir);
    Connection c;
    c.Database = path;
    c.Open();
    const QDateTime fixo(QDate(2025, 2, 5), QTime(10, 20, 30), Qt::UTC);
    c.ServerClock = [&] { return fixo; };
    EXPECT_EQ(c.sysdate(), fixo);
}

} // namespace
