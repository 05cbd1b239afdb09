/*
 * Measures the database layer on one in-memory table of 100,000 rows: inserts through a prepared
 * query, a full read by field name, and the same aggregate computed twice, once through the layer
 * and once directly on the SQLite handle. The insert stage fills the table that the later stages
 * read, so their order matters.
 */
#include "BenchRegistry.h"
#include "platform/db/Query.h"
#include <QElapsedTimer>
#include <sqlite3.h>

using namespace kel::db;

KELMORAN_BENCH(db)
{
    Connection c;
    // The database lives and dies with this connection; another connection to ":memory:" would see
    // an empty one.
    c.Database = QStringLiteral(":memory:");
    c.Open();
    c.ExecSQL(QStringLiteral("CREATE TABLE TORVA_FIN.BENCH (ID NUMBER(10), VALOR NUMBER(15,2), DATA DATE, NOME VARCHAR2(40), QTD NUMBER(4))"));
    const int n = 100000;
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0));

    Query ins(&c);
    ins.setSQL(QStringLiteral("INSERT INTO TORVA_FIN.BENCH (ID, VALOR, DATA, NOME, QTD) VALUES (:ID, :VALOR, :DATA, :NOME, :QTD)"));
    ins.Prepare();
    // Parameters are resolved once, so the loop times binding and execution without lookups by
    // name.
    Param& id = ins.ParamByName(QStringLiteral("ID"));
    Param& valor = ins.ParamByName(QStringLiteral("VALOR"));
    Param& data = ins.ParamByName(QStringLiteral("DATA"));
    Param& nome = ins.ParamByName(QStringLiteral("NOME"));
    Param& qtd = ins.ParamByName(QStringLiteral("QTD"));
    // The values the program would already hold.
    QList<QDateTime> dates;
    QStringList names;
    for (int i = 0; i < n; ++i) {
        dates << base.addSecs(i);
        names << QStringLiteral("CLIENTE %1").arg(i);
    }
    QElapsedTimer t;
    t.start();
    // Outside a transaction SQLite would commit each insert separately, and the figure would
    // measure commits.
    c.StartTransaction();
    for (int i = 0; i < n; ++i) {
        id.setAsFloat(i);
        valor.setAsFloat(i * 1.25);
        data.setAsDateTime(dates[i]);
        nome.setAsString(names[i]);
        // Values run from 0 to 999 and so fit NUMBER(4).
        qtd.setAsInteger(i % 1000);
        ins.ExecSQL();
    }
    c.Commit();
    bench::report("db: insert through one prepared query (rows)", n, t.elapsed() / 1000.0);

    Query sel(&c);
    sel.setSQL(QStringLiteral("SELECT ID, VALOR, DATA, NOME, QTD FROM TORVA_FIN.BENCH ORDER BY ID"));
    t.restart();
    sel.Open();
    // The totals give the converted values a use; the test after the report keeps them needed, and
    // neither can be negative with this data.
    double sum = 0;
    qsizetype chars = 0;
    for (sel.First(); !sel.Eof(); sel.Next()) {
        sum += sel.FieldByName(QStringLiteral("ID")).AsFloat();
        chars += sel.FieldByName(QStringLiteral("VALOR")).AsString().size();
        chars += sel.FieldByName(QStringLiteral("DATA")).AsString().size();
        chars += sel.FieldByName(QStringLiteral("NOME")).AsString().size();
        sum += sel.FieldByName(QStringLiteral("QTD")).AsInteger();
    }
    bench::report("db: read back through FieldByName (rows, 5 fields each)", sel.RecordCount(), t.elapsed() / 1000.0);
    if (sum < 0 || chars < 0)
        std::printf("impossible\n");

    // The cost of the host's decimal arithmetic: one chain of + - * and a SUM per
    // row through the translation (KEL_CALC, exact SUM), against the engine's
    // own binary arithmetic on the same rows (plain operators and TOTAL).
    Query calc(&c);
    // For the row with ID 4, VALOR is 5 and QTD is 4, so it contributes 5.5 + 4 - 0.05 = 9.45.
    calc.setSQL(QStringLiteral("SELECT SUM(VALOR * 1.1 + QTD - 0.05) FROM TORVA_FIN.BENCH"));
    t.restart();
    calc.Open();
    const double exact = calc.Fields(0).AsFloat();
    bench::report("db: exact arithmetic, SUM(VALOR * 1.1 + QTD - 0.05) (rows)", n, t.elapsed() / 1000.0);
    sqlite3_stmt* raw = nullptr;
    // This call goes straight to SQLite, past the translation, so the table takes its stored name,
    // with two underscores for the dot. Preparing happens before the timer restarts.
    sqlite3_prepare_v2(c.handle(), "SELECT TOTAL(VALOR * 1.1 + QTD - 0.05) FROM TORVA_FIN__BENCH", -1, &raw, nullptr);
    t.restart();
    double binary = 0;
    // An aggregate without grouping yields one row, so a single step scans the whole table.
    if (raw && sqlite3_step(raw) == SQLITE_ROW)
        binary = sqlite3_column_double(raw, 0);
    sqlite3_finalize(raw);
    bench::report("db: binary arithmetic of the engine, same expression (rows)", n, t.elapsed() / 1000.0);
    if (exact < 0 || binary < 0)
        std::printf("impossible\n");
}
