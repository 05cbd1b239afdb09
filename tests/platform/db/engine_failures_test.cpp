// Failures of the database itself, told by the engine's result code: a full
// disk, a damaged file (or no database at all), a disk that fails a read, a
// write, a flush or a lock, a file that cannot be opened and memory run out
// become typed errors whose Portuguese text names the file and never the
// engine's words or the damaged bytes; the failed step keeps nothing. Every
// other error keeps its own text.
#include "platform/db/Query.h"
#include "support/FalhaDoMotor.h"
#include "support/TestSupport.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <functional>

using namespace kel::db;

namespace {

class EngineFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile f(dir.filePath(QStringLiteral("dados.db")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // As the engine names the file (links resolved).
        path = QFileInfo(f.fileName()).canonicalFilePath();
        c.Database = path;
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.T (A NUMBER(4) CONSTRAINT T_A_UK UNIQUE, B VARCHAR2(4000), C BLOB)"));
        c.createSequence(QStringLiteral("TORVA.SQ_T"));
        c.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A, B) VALUES (1, 'um')"));
    }
    // The page count of the file now: a limit there leaves no room to grow.
    void discoCheio() { ASSERT_TRUE(testsupport::limitGrowth(c.handle(), 0)); }
    // The text the operator reads holds none of the engine's words.
    static void semIngles(const QString& texto)
    {
        for (const char* palavra : {"database", "disk", "full", "malformed", "image", "not a", "schema", "SQ_T"})
            EXPECT_FALSE(texto.contains(QLatin1String(palavra), Qt::CaseInsensitive)) << palavra << ": " << texto.toStdString();
        for (const QChar ch : texto)
            EXPECT_TRUE(ch.isPrint() || ch == u'\r') << texto.toStdString();
    }
    int linhas() { return c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.T")).toInt(); }

    QTemporaryDir dir;
    QString path;
    Connection c;
};

// What fails, and how (the error it must become).
template <typename Erro>
QString falhaDe(const std::function<void()>& passo)
{
    try {
        passo();
    } catch (const Erro& e) {
        return e.message();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another error: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no error";
    return {};
}

} // namespace

TEST_F(EngineFailures, AFullDiskStopsTheStepSaysSoAndKeepsNothing)
{
    const QString grande(3000, u'x');
    const QString esperado = DiskFullError::text(path);
    EXPECT_TRUE(esperado.contains(QStringLiteral("disco")) && esperado.contains(QStringLiteral("cheio"))
                && esperado.contains(QStringLiteral("nada foi gravado")) && esperado.contains(QStringLiteral("Libere espaço")));
    discoCheio();
    // Inside a transaction: a statement among others.
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A, B) VALUES (2, 'dois')"));
    const QString texto = falhaDe<DiskFullError>([&] {
        for (int a = 3; a < 200; ++a)
            c.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A, B) VALUES (:1, :2)"), {a, grande});
    });
    EXPECT_EQ(texto, esperado);
    semIngles(texto.section(path, 1));
    c.Rollback();
    EXPECT_EQ(linhas(), 1);
    // On its own (the statement is its transaction), through a query: a
    // value larger than the room left.
    EXPECT_EQ(falhaDe<DiskFullError>([&] {
                  Query q(&c);
                  q.setSQL(QStringLiteral("INSERT INTO TORVA.T (A, C) VALUES (:A, :C)"));
                  q.ParamByName(QStringLiteral("A")).setValue(3);
                  q.ParamByName(QStringLiteral("C")).setValue(QByteArray(200000, 'z'));
                  q.ExecSQL();
              }),
              esperado);
    EXPECT_EQ(linhas(), 1);
    // A full disk is a failure of the database, as another's lock is.
    EXPECT_NE(dynamic_cast<const EngineFailure*>(&static_cast<const DbError&>(DiskFullError(path))), nullptr);
}

TEST_F(EngineFailures, ADamagedPageIsTheDamagedFileNamedNeverTheStatementsObject)
{
    const QString esperado = DamagedDatabaseError::text(path);
    EXPECT_TRUE(esperado.contains(path) && esperado.contains(QStringLiteral("danificado"))
                && esperado.contains(QStringLiteral("nada foi gravado")));
    // Each way a statement meets the damaged page: a read, a write in a
    // transaction, a sequence (by the connection and inside a statement), a
    // host function whose own statement met it.
    c.registerFunction(QStringLiteral("TORVA.CONTA_T"), 0, [](Connection& cc, const QVariantList&) -> QVariant {
        return cc.ExecSQLScalar(QStringLiteral("SELECT MAX(B) FROM TORVA.T"));
    });
    const struct {
        const char* nome;
        const char* tabela;
        std::function<void(Connection&)> passo;
    } casos[] = {
        // (B: A would be read from its index alone)
        {"SELECT", "TORVA__T", [](Connection& cc) { cc.ExecSQLScalar(QStringLiteral("SELECT MAX(B) FROM TORVA.T")); }},
        {"INSERT in a transaction", "TORVA__T",
         [](Connection& cc) {
             cc.StartTransaction();
             cc.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A, B) VALUES (5, 'cinco')"));
         }},
        {"nextVal", "SYS$SEQUENCES", [](Connection& cc) { cc.nextVal(QStringLiteral("TORVA.SQ_T")); }},
        {"NEXTVAL in an INSERT", "SYS$SEQUENCES",
         [](Connection& cc) { cc.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A) VALUES (TORVA.SQ_T.NEXTVAL + 100)")); }},
        {"host function", "TORVA__T", [](Connection& cc) { cc.ExecSQLScalar(QStringLiteral("SELECT TORVA.CONTA_T FROM DUAL")); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh copy of the sound file for each case.
        c.Close();
        const QString copia = dir.filePath(QStringLiteral("sao.db"));
        if (!QFile::exists(copia))
            ASSERT_TRUE(QFile::copy(path, copia));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(copia, path));
        c.Open();
        // Read once, so that the page sits in the connection's cache.
        EXPECT_EQ(linhas(), 1);
        ASSERT_TRUE(testsupport::damageTable(path, QString::fromLatin1(caso.tabela)));
        const QString texto = falhaDe<DamagedDatabaseError>([&] { caso.passo(c); });
        EXPECT_EQ(texto, esperado);
        semIngles(texto.section(path, 1));
        if (c.InTransaction())
            c.Rollback();
    }
}

TEST_F(EngineFailures, ADamagedFileOrNoDatabaseAtAllIsRefusedAtTheOpenNamingTheFile)
{
    c.Close();
    QFile::copy(path, dir.filePath(QStringLiteral("sao.db")));
    const struct {
        const char* nome;
        std::function<void(QFile&)> estraga;
    } casos[] = {
        {"no database at all", [](QFile& f) { f.resize(0), f.write(QByteArray("Relatório de cobrança\r\n").repeated(300)); }},
        {"damaged schema",
         [](QFile& f) {
             // The table's name in the schema's row loses its first letter to
             // a byte no name holds (the engine would quote it back).
             QByteArray tudo = f.readAll();
             const qsizetype em = tudo.indexOf("tableTORVA__T");
             ASSERT_GT(em, 0);
             tudo[em + 5] = '\xD6';
             f.seek(0);
             f.write(tudo);
         }},
        {"damaged header", [](QFile& f) { f.seek(16), f.write(QByteArray(8, '\x7F')); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("sao.db")), path));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            caso.estraga(f);
        }
        Connection outra;
        outra.Database = path;
        const QString texto = falhaDe<DamagedDatabaseError>([&] { outra.Open(); });
        EXPECT_EQ(texto, DamagedDatabaseError::text(path));
        semIngles(texto.section(path, 1));
        EXPECT_FALSE(outra.Connected());
    }
}

namespace {
using testsupport::FalhaDoArquivo;
using testsupport::OperacaoDoMotor;
} // namespace

// A failure of the file layer under a step that writes (a transaction of
// many rows and its commit) or reads: the step stops with the failure of the
// database itself, told in Portuguese naming the file, and keeps nothing; the
// next step, the disk sound again, goes through.
TEST_F(EngineFailures, ADiskErrorAFileThatCannotBeOpenedAndMemoryRunOutAreToldNamingTheFile)
{
    c.Close();
    testsupport::FalhaDoMotor falha;
    c.Open();
    const QString grande(3000, u'x');
    const auto escreve = [&](Connection& cc) {
        cc.StartTransaction();
        for (int a = 2; a < 60; ++a)
            cc.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A, B) VALUES (:1, :2)"), {a, grande});
        cc.nextVal(QStringLiteral("TORVA.SQ_T"));
        cc.Commit();
    };
    for (const FalhaDoArquivo& f : testsupport::falhasDoArquivo()) {
        SCOPED_TRACE(f.nome);
        falha.arma(f.operacao, f.codigo);
        QString texto;
        try {
            escreve(c);
            ADD_FAILURE() << "no failure";
        } catch (const EngineFailure& e) {
            texto = e.message();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a failure of the database: " << e.what();
        }
        EXPECT_TRUE(falha.disparou());
        EXPECT_EQ(texto, f.texto(path));
        semIngles(texto.section(path, 1));
        testsupport::semPalavrasDoMotor(texto.section(path, 1));
        falha.desarma();
        if (c.InTransaction())
            c.Rollback();
        EXPECT_EQ(linhas(), 1);
        EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT MAX(A) FROM TORVA.T")).toInt(), 1);
    }
    // A statement that only reads, from a file whose pages the connection
    // has not kept: the disk fails it there.
    for (const FalhaDoArquivo& f : testsupport::falhasDoArquivo()) {
        if (f.operacao != OperacaoDoMotor::Le)
            continue;
        SCOPED_TRACE(std::string("a query, ") + f.nome);
        c.Close();
        c.Open();
        falha.arma(f.operacao, f.codigo);
        const QString texto = falhaDe<EngineFailure>([&] { c.ExecSQLScalar(QStringLiteral("SELECT MAX(B) FROM TORVA.T")); });
        EXPECT_EQ(texto, f.texto(path));
        falha.desarma();
    }
    escreve(c);
    EXPECT_EQ(linhas(), 59);
}

// The connect meets them at the open of the file or at its first read: told
// the same way, and no connection is left open.
TEST_F(EngineFailures, TheyAreToldAtTheOpenToo)
{
    c.Close();
    testsupport::FalhaDoMotor falha;
    for (const FalhaDoArquivo& f : testsupport::falhasDoArquivo()) {
        if (f.operacao == OperacaoDoMotor::Grava || f.operacao == OperacaoDoMotor::Sincroniza)
            continue;   // an open writes nothing
        SCOPED_TRACE(f.nome);
        falha.arma(f.operacao, f.codigo);
        Connection outra;
        outra.Database = path;
        const QString texto = falhaDe<EngineFailure>([&] { outra.Open(); });
        EXPECT_TRUE(falha.disparou());
        EXPECT_EQ(texto, f.texto(path));
        testsupport::semPalavrasDoMotor(texto.section(path, 1));
        EXPECT_FALSE(outra.Connected());
        falha.desarma();
    }
    c.Open();
    EXPECT_EQ(linhas(), 1);
}

// A read the disk fails while a statement's translation reads the column
// types (the schema's version, its tables, a view's columns inferred from its
// text): the statement fails with the disk's failure, and the types are never
// kept half read, so that once the disk is sound a view's date column reads
// as a date again. Every read of the statement fails in turn.
TEST_F(EngineFailures, AReadFailedWhileTheColumnTypesAreReadKeepsNoneOfThemHalfRead)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA.DATAS (ID NUMBER(4), VENC DATE)"));
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.DATAS (ID, VENC) VALUES (1, TO_DATE('15/03/2025', 'DD/MM/YYYY'))"));
    c.ExecSQL(QStringLiteral("CREATE VIEW TORVA.V_DATAS AS SELECT D.ID, D.VENC + 1 DIA_SEGUINTE FROM TORVA.DATAS D"));
    c.Close();
    testsupport::FalhaDoMotor falha;
    const auto diaSeguinte = [&] {
        Query q(&c);
        q.setSQL(QStringLiteral("SELECT DIA_SEGUINTE FROM TORVA.V_DATAS WHERE ID = 1"));
        q.Open();
        EXPECT_EQ(q.Fields(0).DataType(), FieldType::DateTime);
        return q.Fields(0).AsString();
    };
    int falhas = 0;
    for (int vez = 1;; ++vez) {
        SCOPED_TRACE(vez);
        c.Open();
        falha.arma(OperacaoDoMotor::Le, SQLITE_IOERR_READ, vez);
        try {
            EXPECT_EQ(diaSeguinte(), QStringLiteral("16/03/2025"));
        } catch (const DiskIoError& e) {
            EXPECT_EQ(e.message(), DiskIoError::text(path));
            ++falhas;
        }
        const bool disparou = falha.disparou();
        falha.desarma();
        EXPECT_EQ(diaSeguinte(), QStringLiteral("16/03/2025"));
        c.Close();
        if (!disparou)
            break;
        ASSERT_LT(vez, 100);
    }
    EXPECT_GE(falhas, 2);
    c.Open();
}

// A read of a table's column types the engine refuses (here a statement
// that may not read them) fails the statement that needed them, with the
// layer's error naming the table: the table is never taken for one without
// columns, whose number would then be bound as a text ('0.0' kept for 0).
// Once the types can be read, the same statement keeps the number.
TEST_F(EngineFailures, AReadOfTheColumnTypesThatFailsIsTheStatementsFailure)
{
    struct Negacao {
        int vezes = 0;
        bool ativa = true;
    } negacao;
    sqlite3_set_authorizer(
        c.handle(),
        [](void* p, int acao, const char* tabela, const char*, const char*, const char*) {
            auto* n = static_cast<Negacao*>(p);
            if (n->ativa && acao == SQLITE_READ && tabela && qstrcmp(tabela, "pragma_table_info") == 0) {
                ++n->vezes;
                return SQLITE_DENY;
            }
            return SQLITE_OK;
        },
        &negacao);
    // A change of the schema makes the next statement read the types again.
    sqlite3_exec(c.handle(), "CREATE TABLE OUTRA (X INTEGER)", nullptr, nullptr, nullptr);
    for (const char* sql : {"INSERT INTO TORVA.T (A, B) VALUES (:1, :2)", "UPDATE TORVA.T SET A = :1, B = :2 WHERE A = 1"}) {
        SCOPED_TRACE(sql);
        try {
            c.ExecSQL(QString::fromLatin1(sql), {0.0, QStringLiteral("zero")});
            ADD_FAILURE() << "the statement ran without the column types";
        } catch (const EngineFailure& e) {
            ADD_FAILURE() << "taken for a failure of the database: " << e.what();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("colunas da tabela TORVA."))) << e.what();
        }
    }
    EXPECT_GT(negacao.vezes, 0);
    negacao.ativa = false;
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM TORVA.T")).toInt(), 1);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT A FROM TORVA.T")).toInt(), 1);
    c.ExecSQL(QStringLiteral("INSERT INTO TORVA.T (A, B) VALUES (:1, :2)"), {0.0, QStringLiteral("zero")});
    sqlite3_set_authorizer(c.handle(), nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(c.handle(), "SELECT typeof(A), A FROM TORVA__T WHERE B = 'zero'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STRNE(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "text");
    EXPECT_EQ(sqlite3_column_double(st, 1), 0.0);
    sqlite3_finalize(st);
}

// Only the failures of the database itself are told in its words: a
// constraint, a value that does not fit, a refused text keep their own.
TEST_F(EngineFailures, OtherErrorsKeepTheirOwnText)
{
    const struct {
        const char* sql;
        const char* diz;
    } casos[] = {
        {"INSERT INTO TORVA.T (A) VALUES (1)", "UNIQUE constraint failed: TORVA.T.A"},
        {"INSERT INTO TORVA.T (A) VALUES (123456)", "ORA-01438"},
        {"SELECT X FROM TORVA.NAO_EXISTE", "TORVA.NAO_EXISTE"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        try {
            c.ExecSQL(QString::fromLatin1(caso.sql));
            ADD_FAILURE() << "no error";
        } catch (const EngineFailure& e) {
            ADD_FAILURE() << "taken for a failure of the database: " << e.what();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(caso.diz))) << e.what();
        }
    }
    EXPECT_EQ(linhas(), 1);
}
