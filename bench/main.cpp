/*
 * Keeps the table of benchmarks and runs the chosen ones in one process. Registrations arrive
 * during static initialisation, before main starts; main then prepares Qt and the demo server once
 * for all of them, and each benchmark prints its own figures through report.
 */
#include "BenchRegistry.h"
#include "hostdb/HostDb.h"
#include <QApplication>
#include <cstdio>
#include <map>

namespace bench {
static std::map<std::string, BenchFn>& registry()
{
    // A local static is built on first use, so registration works whatever order the files
    // initialise in. The map also sorts a full run by name.
    static std::map<std::string, BenchFn> r;
    return r;
}
int registerBench(const std::string& name, BenchFn fn)
{
    // A repeated name replaces the earlier entry.
    registry()[name] = std::move(fn);
    return 0;
}
void report(const std::string& what, long long count, double seconds)
{
    // 10000 in 0.5 s prints 20000 per second; a zero time prints 0 instead of dividing.
    std::printf("%-55s %10lld in %8.3f s  = %12.0f per second\n", what.c_str(), count, seconds,
                seconds > 0 ? double(count) / seconds : 0.0);
    std::fflush(stdout);
}
} // namespace bench

namespace {

void usage(std::FILE* out)
{
    std::fprintf(out, "uso: kelmoran_bench [BENCHMARK]...\n"
                      "Sem argumentos roda todos; com nomes, só esses, nessa ordem. Benchmarks:\n");
    for (const auto& [name, fn] : bench::registry())
        std::fprintf(out, "  %s\n", name.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            usage(stdout);
            return 0;
        }
    // Must precede QApplication, which picks its platform when constructed; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hostdb::installServer();
    auto& r = bench::registry();
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            auto it = r.find(argv[i]);
            // Names are checked as they are reached, so benchmarks listed before an unknown one
            // have already run.
            if (it == r.end()) {
                std::fprintf(stderr, "benchmark desconhecido: %s\n", argv[i]);
                usage(stderr);
                return 2;
            }
            it->second();
        }
    } else {
        for (auto& [name, fn] : r)
            fn();
    }
    return 0;
}
