#pragma once
// Stretches of a benchmark counted in instructions. Run under
// `valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no`, each Trecho counts its
// own stretch and dumps it under its name (bench/instrucoes.sh reads the
// dumps and prints the ratios); outside valgrind it does nothing.
#include <valgrind/callgrind.h>
#include <string>

namespace bench {

class Trecho {
public:
    explicit Trecho(std::string nome) : m_nome(std::move(nome))
    {
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
    }
    ~Trecho() { termina(); }
    void termina()
    {
        if (m_feito)
            return;
        m_feito = true;
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(m_nome.c_str());
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    Trecho(const Trecho&) = delete;
    Trecho& operator=(const Trecho&) = delete;

private:
    std::string m_nome;
    bool m_feito = false;
};

} // namespace bench
