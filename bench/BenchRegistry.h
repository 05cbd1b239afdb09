#pragma once
#include <functional>
#include <string>

// Each benchmark file registers itself; `kelmoran_bench [name...]` runs them.
namespace bench {
using BenchFn = std::function<void()>;
int registerBench(const std::string& name, BenchFn fn);
void report(const std::string& what, long long count, double seconds);  // prints count/second
} // namespace bench

#define KELMORAN_BENCH(name) \
    static void bench_##name(); \
    static int bench_reg_##name = bench::registerBench(#name, bench_##name); \
    static void bench_##name()
