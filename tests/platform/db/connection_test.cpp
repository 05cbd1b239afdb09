#include "DbFixture.h"
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QScopeGuard>

using namespace kel::db;

TEST(Connection, MissingFileIsAnErrorNamingItAndCreatesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nao_existe.db"));
    Connection c;
    c.Database = path;
    try {
        c.Open();
        FAIL() << "opened a missing file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Connection, FileThatIsNoDatabaseIsAnErrorNamingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texto.db"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Connection c;
    c.Database = path;
    try {
        c.Open();
        FAIL() << "opened a text file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_FALSE(c.Connected());
}

TEST(Connection, FileDatabaseKeepsDataAcrossConnections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados.db"));
    {
        // An empty file is a valid (empty) SQLite database.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        Connection c;
        c.Database = path;
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.T (A NUMBER(4))"));
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (:a)"), {5});
        c.createSequence(QStringLiteral("TORVA.SQ_T"), 10);
        EXPECT_EQ(c.nextVal(QStringLiteral("TORVA.SQ_T")), 10);
    }
    Connection c;
    c.Database = path;
    c.Open();
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT A FROM TORVA.T")).toInt(), 5);
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA.SQ_T")), 11);
}

// Sequences handed out in blocks: two connections of one file, each taking
// blocks, never hand out the same value; each connection's values increase;
// a block reserved by a transaction that is rolled back stays reserved; a
// connection opened later starts after every block reserved before.
TEST(Connection, SequenceBlocksStayUniqueAcrossConnectionsRollbacksAndReopens)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocos.db"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto abre = [&](Connection& c) {
        c.Database = path;
        c.Open();
        c.setSequenceCache(QStringLiteral("torva.sq_bloco"), 5);
    };
    Connection a, b;
    abre(a);
    a.createSequence(QStringLiteral("TORVA.SQ_BLOCO"), 1, 2);
    abre(b);
    QSet<qint64> vistos;
    qint64 ultimoA = 0, ultimoB = 0;
    auto toma = [&](Connection& c, qint64& ultimo) {
        const qint64 v = c.nextVal(QStringLiteral("TORVA.SQ_BLOCO"));
        EXPECT_FALSE(vistos.contains(v)) << v << " handed out twice";
        EXPECT_GT(v, ultimo);
        EXPECT_EQ(c.currVal(QStringLiteral("TORVA.SQ_BLOCO")), v);
        EXPECT_EQ(v % 2, 1) << "the step is kept inside a block";
        vistos.insert(v);
        ultimo = v;
    };
    toma(a, ultimoA);
    toma(b, ultimoB);
    EXPECT_EQ(ultimoA, 1);
    EXPECT_EQ(ultimoB, 11) << "b's block begins after a's (1, 3, 5, 7, 9)";
    for (int i = 0; i < 12; ++i) {
        toma(a, ultimoA);
        toma(b, ultimoB);
        if (i % 3 == 0)
            toma(a, ultimoA);
    }

    // A block reserved inside a transaction that is rolled back.
    a.createSequence(QStringLiteral("TORVA.SQ_OUTRA"));
    a.setSequenceCache(QStringLiteral("TORVA.SQ_OUTRA"), 10);
    b.setSequenceCache(QStringLiteral("TORVA.SQ_OUTRA"), 10);
    a.StartTransaction();
    EXPECT_EQ(a.nextVal(QStringLiteral("TORVA.SQ_OUTRA")), 1);
    a.Rollback();
    EXPECT_EQ(b.nextVal(QStringLiteral("TORVA.SQ_OUTRA")), 11) << "the rolled-back block stays reserved";
    EXPECT_EQ(a.nextVal(QStringLiteral("TORVA.SQ_OUTRA")), 2) << "its values stay with the connection";

    // A new run: after every block reserved before, whatever was left unused.
    a.Close();
    b.Close();
    Connection c;
    abre(c);
    const qint64 depois = c.nextVal(QStringLiteral("TORVA.SQ_BLOCO"));
    for (qint64 v : std::as_const(vistos))
        EXPECT_GT(depois, v);
    c.setSequenceCache(QStringLiteral("TORVA.SQ_OUTRA"), 1);
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA.SQ_OUTRA")), 21);
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA.SQ_OUTRA")), 22) << "without a block, every value is written";
}

TEST(Connection, InstallerRunsBeforeAfterConnectAndFailuresClose)
{
    QStringList order;
    Connection::setServerInstaller([&](Connection& c) {
        order << QStringLiteral("installer");
        if (c.UserName == u"wrong")
            throw DbError(QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado"));
    });
    {
        Connection c;
        c.Database = QStringLiteral(":memory:");
        c.AfterConnect = [&](Connection&) { order << QStringLiteral("after"); };
        c.Open();
        EXPECT_EQ(order, (QStringList{QStringLiteral("installer"), QStringLiteral("after")}));
    }
    {
        Connection c;
        c.Database = QStringLiteral(":memory:");
        c.UserName = QStringLiteral("wrong");
        bool afterRan = false;
        c.AfterConnect = [&](Connection&) { afterRan = true; };
        EXPECT_THROW(c.Open(), DbError);
        EXPECT_FALSE(c.Connected());
        EXPECT_FALSE(afterRan);
    }
    {
        Connection c;
        c.Database = QStringLiteral(":memory:");
        c.AfterConnect = [](Connection&) { throw DbError(QStringLiteral("papel recusado")); };
        EXPECT_THROW(c.Open(), DbError);
        EXPECT_FALSE(c.Connected());
    }
    Connection::setServerInstaller({});
}

TEST_F(DbFixture, RollbackUndoesWritesInTwoSchemasAndCommitKeepsThem)
{
    c.StartTransaction();
    EXPECT_TRUE(c.InTransaction());
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2)"));
    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO SET OBS = 'mudou' WHERE ID = 1"));
    c.Rollback();
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN")), QStringLiteral("0"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT NVL(OBS, 'nulo') FROM TORVA_FIN.TITULO WHERE ID = 1")), QStringLiteral("nulo"));

    c.StartTransaction();
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 2)"));
    c.ExecSQL(QStringLiteral("UPDATE TORVA_FIN.TITULO SET OBS = 'mudou' WHERE ID = 1"));
    c.Commit();
    EXPECT_EQ(scalarText(QStringLiteral("SELECT COUNT(*) FROM TORVA.CLAUSULA_IN")), QStringLiteral("1"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT OBS FROM TORVA_FIN.TITULO WHERE ID = 1")), QStringLiteral("mudou"));
    EXPECT_THROW({ c.StartTransaction(); c.StartTransaction(); }, DbError);
    c.Rollback();
}

TEST_F(DbFixture, SequencesAdvanceAndSurviveRollback)
{
    c.createSequence(QStringLiteral("TORVA_FIN.SQ_REMESSA"), 100);
    EXPECT_EQ(scalarText(QStringLiteral("SELECT TORVA_FIN.SQ_REMESSA.NEXTVAL SEQUENCIAL FROM DUAL")), QStringLiteral("100"));
    EXPECT_EQ(scalarText(QStringLiteral("SELECT torva_fin.sq_remessa.currval FROM DUAL")), QStringLiteral("100"));
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, TORVA_FIN.SQ_REMESSA.NEXTVAL)"));
    EXPECT_EQ(c.currVal(QStringLiteral("TORVA_FIN.SQ_REMESSA")), 101);
    c.Rollback();
    // The value handed out before the rollback is never handed out again.
    EXPECT_EQ(c.nextVal(QStringLiteral("torva_fin.sq_remessa")), 102);
    // CREATE SEQUENCE in SQL, with a step.
    c.ExecSQL(QStringLiteral("CREATE SEQUENCE TORVA.SQ_DEZ START WITH 10 INCREMENT BY 10 NOCACHE"));
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA.SQ_DEZ")), 10);
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA.SQ_DEZ")), 20);
}

// A statement that fails after taking a value undoes its own writes, but the
// value it took stays taken, inside a transaction and outside one.
TEST_F(DbFixture, FailedStatementNeverHandsItsSequenceValueOutAgain)
{
    c.createSequence(QStringLiteral("TORVA_FIN.SQ_TITULO"), 50);
    const QString duplicate = QStringLiteral("INSERT INTO TORVA_FIN.TITULO (ID, VALOR) VALUES (1, TORVA_FIN.SQ_TITULO.NEXTVAL)");
    EXPECT_THROW(c.ExecSQL(duplicate), DbError);
    EXPECT_EQ(c.currVal(QStringLiteral("TORVA_FIN.SQ_TITULO")), 50);
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA_FIN.SQ_TITULO")), 51);

    c.StartTransaction();
    EXPECT_THROW(c.ExecSQL(duplicate), DbError);
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA_FIN.SQ_TITULO")), 53);
    c.Commit();
    EXPECT_EQ(c.nextVal(QStringLiteral("TORVA_FIN.SQ_TITULO")), 54);
}

TEST_F(DbFixture, CurrvalBeforeNextvalAndUnknownSequencesAreErrorsNamingThem)
{
    c.createSequence(QStringLiteral("TORVA_FIN.SQ_RETORNO"));
    try {
        c.currVal(QStringLiteral("TORVA_FIN.SQ_RETORNO"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-08002"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("TORVA_FIN.SQ_RETORNO"))) << e.what();
    }
    try {
        scalarText(QStringLiteral("SELECT TORVA_FIN.SQ_RETORNO.CURRVAL FROM DUAL"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-08002"))) << e.what();
    }
    try {
        c.nextVal(QStringLiteral("TORVA_FIN.SQ_NADA"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("TORVA_FIN.SQ_NADA"))) << e.what();
    }
}

TEST_F(DbFixture, SysdateFollowsTheServerClockOncePerExecution)
{
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Data")).DataType(), FieldType::DateTime);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Data")).AsDateTime(), now);
    now = now.addDays(1);
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Data")).AsDateTime(), now);
    EXPECT_TRUE(q.Prepared());
}

// Without a clock of its own the connection reads the machine's: the local
// time of the current second, in whole seconds, in the zone the machine has
// at that second (the local time is worked out once per second).
TEST(SysdateMachineClock, LocalTimeOfTheSecondInTheZoneOfTheMoment)
{
    const bool tinhaZona = qEnvironmentVariableIsSet("TZ");
    const QByteArray zona = qgetenv("TZ");
    const auto restaura = qScopeGuard([&] {
        if (tinhaZona)
            qputenv("TZ", zona);
        else
            qunsetenv("TZ");
    });
    // The wall clock of an instant in a fixed offset, whole seconds.
    const auto parede = [](qint64 ms, int horas) {
        const QDateTime u = QDateTime::fromMSecsSinceEpoch(ms - ms % 1000, Qt::UTC).addSecs(horas * 3600);
        return QDateTime(u.date(), u.time(), Qt::UTC);
    };
    qputenv("TZ", "UTC0");
    Connection c;
    qint64 antes = QDateTime::currentMSecsSinceEpoch();
    QDateTime v = c.sysdate();
    qint64 depois = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(v.time().msec(), 0);
    EXPECT_LE(parede(antes, 0), v);
    EXPECT_LE(v, parede(depois, 0));

    // The machine moves to another zone: from the next second on, SYSDATE is its time.
    qputenv("TZ", "JST-9");
    const qint64 segundo = depois / 1000;
    while (QDateTime::currentMSecsSinceEpoch() / 1000 == segundo)
        QThread::msleep(20);
    antes = QDateTime::currentMSecsSinceEpoch();
    v = c.sysdate();
    depois = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(parede(antes, 9), v);
    EXPECT_LE(v, parede(depois, 9));

    // A clock set on the connection governs as before.
    const QDateTime fixo(QDate(2025, 2, 5), QTime(10, 20, 30, 456), Qt::UTC);
    c.ServerClock = [&] { return fixo; };
    EXPECT_EQ(c.sysdate(), QDateTime(QDate(2025, 2, 5), QTime(10, 20, 30), Qt::UTC));
}

TEST_F(DbFixture, SetRoleCallsTheServerAndNeverShowsThePassword)
{
    QVariantList got;
    c.registerProcedure(QStringLiteral("SYS.SET_ROLE"), [&](Connection&, QVariantList& a) {
        got = a;
        if (a.value(1).toString() != u"S3GREDO")
            throw DbError(QStringLiteral("ORA-01979: senha ausente ou inválida para a função 'TORVA_USER'"));
    });
    c.ExecSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY S3GREDO"));
    EXPECT_EQ(got, (QVariantList{QStringLiteral("TORVA_USER"), QStringLiteral("S3GREDO")}));
    try {
        c.ExecSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY ERRADA9"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("ERRADA9"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01979"))) << e.what();
    }
}

TEST(Connection, SetRoleWithoutServerRolesIsAnError)
{
    Connection c;
    c.Database = QStringLiteral(":memory:");
    c.Open();
    EXPECT_THROW(c.ExecSQL(QStringLiteral("SET ROLE TORVA_USER IDENTIFIED BY X")), DbError);
}

// One-off statements are prepared once and reused: a later call must not see
// the earlier call's values, and a host function may run the same text again
// while an outer call of it is still open.
TEST_F(DbFixture, ReusedOneOffStatementsTakeFreshValuesAndNest)
{
    const QString sql = QStringLiteral("SELECT NUMERO FROM TORVA_FIN.TITULO WHERE ID = :1");
    EXPECT_EQ(c.ExecSQLScalar(sql, {1}).toString(), "NF12-2");
    EXPECT_EQ(c.ExecSQLScalar(sql, {2}).toString(), "ABC");
    EXPECT_THROW(c.ExecSQLScalar(sql, {}), kel::db::DbError);

    c.registerFunction(QStringLiteral("TORVA.NUMERO_DO"), 1, [&](kel::db::Connection& conn, const QVariantList& a) {
        return conn.ExecSQLScalar(QStringLiteral("SELECT NUMERO FROM TORVA_FIN.TITULO WHERE ID = :1"), {a[0]});
    });
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT TORVA.NUMERO_DO(ID) FROM TORVA_FIN.TITULO WHERE ID = :1"), {2})
                  .toString(),
              "ABC");
    // The same text nested in itself: the inner calls run fresh copies.
    c.registerFunction(QStringLiteral("TORVA.CONTA_ATE"), 1, [&](kel::db::Connection& conn, const QVariantList& a) {
        const qint64 n = a[0].toLongLong();
        if (n == 0)
            return QVariant(QStringLiteral("fim"));
        return QVariant(QString::number(n) + u' ' +
                        conn.ExecSQLScalar(QStringLiteral("SELECT TORVA.CONTA_ATE(:1) FROM DUAL"), {n - 1}).toString());
    });
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT TORVA.CONTA_ATE(:1) FROM DUAL"), {3}).toString(), "3 2 1 fim");
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT TORVA.CONTA_ATE(:1) FROM DUAL"), {1}).toString(), "1 fim");
}

// A pure function runs again only when the arguments at its place in the
// statement change (their kind counts: the number 1 and the text '1' differ);
// any other host function runs for every row.
TEST_F(DbFixture, PureFunctionKeepsTheResultOfTheSameArgumentsAtItsPlace)
{
    int puras = 0, comuns = 0;
    auto descreve = [](const QVariant& v) -> QVariant {
        if (v.isNull())
            return {};
        return QString(v.typeId() == QMetaType::QString ? u't' : u'n') + v.toString();
    };
    c.registerPureFunction(QStringLiteral("TORVA.PURA"), 1, [&](Connection&, const QVariantList& a) {
        ++puras;
        return descreve(a[0]);
    });
    c.registerFunction(QStringLiteral("TORVA.COMUM"), 1, [&](Connection&, const QVariantList& a) {
        ++comuns;
        return descreve(a[0]);
    });
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA_FIN.VALORES (N NUMBER, NX NUMBER, TX VARCHAR2(10))"));
    const QVariant nulo;
    for (const QVariantList& linha : QList<QVariantList>{{1, 1, nulo}, {2, 1, nulo}, {3, nulo, QStringLiteral("1")},
                                                          {4, 2, nulo}, {5, 2, nulo}, {6, 1, nulo}, {7, nulo, nulo},
                                                          {8, nulo, nulo}})
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA_FIN.VALORES (N, NX, TX) VALUES (:1, :2, :3)"), linha);
    Query q(&c);
    q.setSQL(QStringLiteral("SELECT V.N, TORVA.PURA(NVL(V.NX, V.TX)) AS P, TORVA.COMUM(NVL(V.NX, V.TX)) AS C,"
                            " TORVA.PURA(V.N) AS PN FROM TORVA_FIN.VALORES V ORDER BY V.N"));
    q.Open();
    const QStringList esperado = {"n1", "n1", "t1", "n2", "n2", "n1", "", ""};
    QStringList p, cm, pn;
    for (q.First(); !q.Eof(); q.Next()) {
        p << q.FieldByName(QStringLiteral("P")).AsString();
        cm << q.FieldByName(QStringLiteral("C")).AsString();
        pn << q.FieldByName(QStringLiteral("PN")).AsString();
    }
    EXPECT_EQ(p, esperado);
    EXPECT_EQ(cm, esperado);
    EXPECT_EQ(pn, QStringList({"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"}));
    // PURA(V.X): 1, '1', 2, 1, NULL run; PURA(V.N): every row
    EXPECT_EQ(puras, 5 + 8);
    EXPECT_EQ(comuns, 8);
    // the same statement again: the kept results still answer for their arguments
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("P")).AsString(), "n1");
}

// The mark of the database's contents: equal across reads and across writes
// of another connection it has not committed; different after a write of this
// connection (even one undone again), after another connection's commit, and
// on the next open of the same file.
TEST(Connection, ContentMarkChangesWithEveryWriteAndOnlyThen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados.db"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Connection a, b;
    for (Connection* c : {&a, &b}) {
        c->Database = path;
        c->Open();
    }
    a.ExecSQL(QStringLiteral("CREATE TABLE TORVA.T (A NUMBER(4))"));
    a.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (:a)"), {1});

    const Connection::ContentMark inicio = a.contentMark();
    EXPECT_EQ(a.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.T")).toInt(), 1);
    EXPECT_EQ(a.ExecSQL(QStringLiteral("UPDATE TORVA.T SET A = 2 WHERE A = 9")), 0);   // no row
    EXPECT_EQ(a.contentMark(), inicio) << "reads and a write of no row change nothing";

    // Another connection's write counts once it is committed.
    b.StartTransaction();
    b.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (:a)"), {2});
    EXPECT_EQ(a.contentMark(), inicio) << "not committed yet";
    b.Commit();
    const Connection::ContentMark outra = a.contentMark();
    EXPECT_NE(outra, inicio);
    EXPECT_EQ(a.contentMark(), outra);

    // This connection's own write, committed or undone.
    a.ExecSQL(QStringLiteral("UPDATE TORVA.T SET A = 3 WHERE A = 2"));
    const Connection::ContentMark propria = a.contentMark();
    EXPECT_NE(propria, outra);
    a.StartTransaction();
    a.ExecSQL(QStringLiteral("DELETE FROM TORVA.T"));
    a.Rollback();
    EXPECT_NE(a.contentMark(), propria) << "a change undone still counts";

    // A mark of an earlier open never matches a later one's, even with
    // nothing written in between (the counters start again at each open).
    Connection c;
    c.Database = path;
    c.Open();
    const Connection::ContentMark antes = c.contentMark();
    c.Close();
    c.Open();
    EXPECT_NE(c.contentMark(), antes);
}
