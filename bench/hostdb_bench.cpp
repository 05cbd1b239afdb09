#include "bench/BenchRegistry.h"
#include "hostdb/HostDb.h"
#include <QElapsedTimer>

// Tests open a fresh demo database per test: this is their fixed cost.
KELMORAN_BENCH(hostdb_open_demo_in_memory)
{
    hostdb::installServer();
    const int n = 50;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        hostdb::openDemoInMemory();
    bench::report("openDemoInMemory", n, t.nsecsElapsed() / 1e9);
}
