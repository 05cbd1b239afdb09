/*
 * Measures a client dataset in two separate stages: filling it in memory, then sending its pending
 * inserts through the provider to the table. The provider reads its structure from the query, and
 * the dataset opens through the provider before any row is added. A final check compares the table
 * with what was appended.
 */
#include "BenchRegistry.h"
#include "hostdb/HostDb.h"
#include "platform/data/DataSetProvider.h"
#include "platform/db/Query.h"
#include <QElapsedTimer>

using namespace kel::data;

// Appending and posting many rows into a client dataset, then writing them all
// through a provider in one transaction.
KELMORAN_BENCH(dataset)
{
    const int rows = 100000;
    auto conn = hostdb::openEmptyInMemory();
    conn->ExecSQL("CREATE TABLE BENCH_TITULO (ID NUMBER(9,0) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), "
                  "VALOR NUMBER(15,2), VENCIMENTO DATE)");
    kel::db::Query query(conn.get());
    query.setSQL("SELECT ID, NOME, VALOR, VENCIMENTO FROM BENCH_TITULO");
    DataSetProvider provider(&query);
    provider.updateMode = upWhereKeyOnly;
    ClientDataSet cds;
    cds.setProvider(&provider);
    cds.Open();
    SetFlagKey(cds, {"ID"});

    // Looked up once, outside the timing; each reference then serves whichever row is being
    // appended.
    kel::db::Field& id = cds.FieldByName("ID");
    kel::db::Field& nome = cds.FieldByName("NOME");
    kel::db::Field& valor = cds.FieldByName("VALOR");
    kel::db::Field& vencimento = cds.FieldByName("VENCIMENTO");
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= rows; ++i) {
        cds.Append();
        id.setValue(i);
        nome.setValue(QStringLiteral("Sacado %1").arg(i));
        valor.setValue(i * 1.25);
        // The remainder keeps dates within 2024: i = 364 gives 30 December, and i = 365 returns to
        // 1 January.
        vencimento.setValue(base.addDays(i % 365));
        cds.Post();
    }
    bench::report("dataset: append and post", rows, t.elapsed() / 1000.0);

    t.restart();
    conn->StartTransaction();
    const int errors = cds.ApplyUpdates(0);
    // The commit falls inside the measured time.
    conn->Commit();
    bench::report("dataset: apply inserts in one transaction", rows, t.elapsed() / 1000.0);
    // Checked after the report, so the COUNT is not timed. A mismatch prints a message and lets
    // the remaining benchmarks run.
    if (errors != 0 || cds.ChangeCount() != 0
        || conn->ExecSQLScalar("SELECT COUNT(*) FROM BENCH_TITULO").toInt() != rows)
        std::fprintf(stderr, "dataset: the apply did not write every row\n");
}
