// Two connections on one database file: a write transaction takes its lock
// when it begins and waits for another's; a wait that runs out is a
// LockError (the operator's text), and nothing of the failed step is kept.
// The waits are made short here with setBusyTimeout; nothing is timed.
#include "platform/db/Query.h"
#include <sqlite3.h>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kel::db;

namespace {

class Locks : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("dados.db"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        abre(a);
        a.ExecSQL(QStringLiteral("CREATE TABLE TORVA.T (A NUMBER(4))"));
        a.createSequence(QStringLiteral("TORVA.SQ_T"));
        abre(b);
        b.setBusyTimeout(20);
    }
    void abre(Connection& c)
    {
        c.Database = path;
        c.Open();
    }
    int linhas(Connection& c) { return c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.T")).toInt(); }

    QTemporaryDir dir;
    QString path;
    Connection a, b;
};

// What b does while a holds the write lock (a transaction that wrote).
enum class Passo { Transacao, Insert, Nextval, NextvalNaConsulta, Bloco };

} // namespace

TEST_F(Locks, EveryWriteMetByAnotherTransactionIsALockErrorAndKeepsNothing)
{
    b.registerProcedure(QStringLiteral("TORVA.GRAVA"), [](Connection& c, QVariantList&) {
        c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.T"));   // a read first, then the write
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (2)"));
    });
    const struct {
        Passo passo;
        const char* nome;
    } casos[] = {{Passo::Transacao, "StartTransaction"},
                 {Passo::Insert, "INSERT outside a transaction"},
                 {Passo::Nextval, "nextVal"},
                 {Passo::NextvalNaConsulta, "SELECT seq.NEXTVAL FROM DUAL"},
                 {Passo::Bloco, "a block that reads, then writes"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        a.StartTransaction();
        a.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (1)"));
        try {
            switch (caso.passo) {
            case Passo::Transacao:
                b.StartTransaction();
                break;
            case Passo::Insert:
                b.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (2)"));
                break;
            case Passo::Nextval:
                b.nextVal(QStringLiteral("TORVA.SQ_T"));
                break;
            case Passo::NextvalNaConsulta:
                b.ExecSQLScalar(QStringLiteral("SELECT TORVA.SQ_T.NEXTVAL FROM DUAL"));
                break;
            case Passo::Bloco:
                b.ExecSQL(QStringLiteral("BEGIN TORVA.GRAVA; END;"));
                break;
            }
            ADD_FAILURE() << "went on while another held the lock";
        } catch (const LockError& e) {
            EXPECT_EQ(e.message(), LockError::text());
            EXPECT_TRUE(e.message().contains(QStringLiteral("Outro usuário"))) << e.what();
        } catch (const DbError& e) {
            ADD_FAILURE() << "not a lock error: " << e.what();
        }
        EXPECT_FALSE(b.InTransaction());
        a.Rollback();
        EXPECT_EQ(linhas(b), 0);
    }
    // The lock gone, the same steps go through, and the sequence never handed
    // a value out twice.
    b.StartTransaction();
    b.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (2)"));
    b.Commit();
    const qint64 v1 = b.ExecSQLScalar(QStringLiteral("SELECT TORVA.SQ_T.NEXTVAL FROM DUAL")).toLongLong();
    const qint64 v2 = a.nextVal(QStringLiteral("TORVA.SQ_T"));
    EXPECT_LT(v1, v2);
    b.ExecSQL(QStringLiteral("BEGIN TORVA.GRAVA; END;"));
    EXPECT_EQ(linhas(a), 2);
}

// A transaction that began holds the lock: the other's begins wait (here in
// vain), so neither fails half-way after reading.
TEST_F(Locks, ATransactionTakesTheLockWhenItBeginsNotAtItsFirstWrite)
{
    a.StartTransaction();
    EXPECT_THROW(b.StartTransaction(), LockError);
    // a reads, then writes: nothing of b's can be in the way.
    EXPECT_EQ(linhas(a), 0);
    a.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (1)"));
    a.Commit();
    b.StartTransaction();
    EXPECT_EQ(linhas(b), 1);
    b.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (2)"));
    b.Commit();
    EXPECT_EQ(linhas(a), 2);
}

// A commit that cannot take the file from another's open read is a
// LockError; the transaction can then be undone whole.
TEST_F(Locks, ACommitThatCannotWaitOutAReaderIsALockErrorAndRollsBackWhole)
{
    sqlite3_stmt* leitura = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(a.handle(), "SELECT A FROM TORVA__T", -1, &leitura, nullptr), SQLITE_OK);
    a.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (1)"));
    ASSERT_EQ(sqlite3_step(leitura), SQLITE_ROW);   // a's read stays open
    b.StartTransaction();
    b.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (2)"));
    EXPECT_THROW(b.Commit(), LockError);
    b.Rollback();
    sqlite3_finalize(leitura);
    EXPECT_EQ(linhas(a), 1);
}

// The wait applies from the first read of an open: a connect while another
// holds the whole file waits for it, and gives up with a LockError.
TEST_F(Locks, OpeningWaitsForAnotherLockFromItsFirstRead)
{
    ASSERT_EQ(sqlite3_exec(a.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Connection c;
    c.Database = path;
    c.setBusyTimeout(20);
    EXPECT_THROW(c.Open(), LockError);
    EXPECT_FALSE(c.Connected());

    // With a long wait the open outlasts the other's lock.
    Connection d;
    d.Database = path;
    d.setBusyTimeout(60000);
    std::exception_ptr falha;
    std::thread abre([&] {
        try {
            d.Open();
        } catch (...) {
            falha = std::current_exception();
        }
    });
    usleep(100000);   // lets the open meet the lock (a late open passes too)
    ASSERT_EQ(sqlite3_exec(a.handle(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    abre.join();
    EXPECT_FALSE(falha) << "the open did not wait";
    EXPECT_TRUE(d.Connected());
}

namespace {
// Runs the block as an ordinary user: root writes any file whatever its mode.
class ComoOutroUsuario {
public:
    ComoOutroUsuario()
    {
        if (geteuid() == 0)
            m_trocou = seteuid(65534) == 0;
    }
    ~ComoOutroUsuario()
    {
        if (m_trocou)
            (void)seteuid(0);
    }

private:
    bool m_trocou = false;
};
} // namespace

// A file (or the folder of the file) this user cannot write is refused at the
// open, saying so; it is not opened read-only to fail at the first write.
TEST(Connection, AFileOrFolderThatCannotBeWrittenIsRefusedAtTheOpen)
{
    const struct {
        mode_t arquivo, pasta;
        const char* diz;
    } casos[] = {{0444, 0755, "somente leitura"}, {0666, 0555, "não permite gravar"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.diz);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dados.db"));
        {
            Connection c;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            c.Database = path;
            c.Open();
            c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.T (A NUMBER(4))"));
        }
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), caso.arquivo), 0);
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), caso.pasta), 0);
        {
            ComoOutroUsuario outro;
            Connection c;
            c.Database = path;
            try {
                c.Open();
                ADD_FAILURE() << "opened a file it cannot write";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("não pode ser gravado"))) << e.what();
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(caso.diz))) << e.what();
                EXPECT_TRUE(e.message().contains(path)) << e.what();
            }
            EXPECT_FALSE(c.Connected());
        }
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
    }
}

// A block that only reads or keeps session values (the login's steps) runs
// while another user holds the write lock: it never waits for it.
TEST_F(Locks, ABlockThatOnlyReadsRunsWhileAnotherWrites)
{
    b.registerProcedure(QStringLiteral("TORVA.LE"), [](Connection& c, QVariantList& args) {
        c.setSessionValue(QStringLiteral("LIDO"), c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.T")));
        args[0] = 7;
    });
    a.StartTransaction();
    a.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (1)"));
    Query q(&b);
    q.setSQL(QStringLiteral("BEGIN TORVA.LE(:R); END;"));
    q.ParamByName(QStringLiteral("R")).ParamKind = ParamType::InputOutput;
    q.ParamByName(QStringLiteral("R")).setValue(0);
    EXPECT_NO_THROW(q.ExecSQL());
    EXPECT_EQ(q.ParamByName(QStringLiteral("R")).Value().toInt(), 7);
    EXPECT_EQ(b.sessionValue(QStringLiteral("LIDO")).toInt(), 0);
    EXPECT_FALSE(b.InTransaction());
    a.Commit();
}
