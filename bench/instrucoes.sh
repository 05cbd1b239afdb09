#!/bin/sh
# The three roads against their floors in instructions (callgrind counts them
# without the machine's noise): the return import and processing and the
# Bradesco remittance generation, each at N lines (100,000 unless given).
#   bench/instrucoes.sh [BUILD_DIR] [N] [BENCHMARK...]
# (the benchmarks remessa_piso and workbench_retorno unless named)
# Each stretch is counted between the benchmark's marks (bench/Instrucoes.h);
# the ratios are printed at the end.
set -eu
build=${1:-build}
n=${2:-100000}
shift $(( $# < 2 ? $# : 2 ))
[ $# -gt 0 ] || set -- remessa_piso workbench_retorno
# KEL_CG_DIR keeps the dumps there (for callgrind_annotate).
if [ -n "${KEL_CG_DIR:-}" ]; then
    dir=$KEL_CG_DIR
    mkdir -p "$dir"
else
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
fi
KEL_LINHAS=$n KEL_INSTRUCOES=$n valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
    --callgrind-out-file="$dir/cg.%p" "$build/kelmoran_bench" "$@" >"$dir/saida" 2>"$dir/erros" || {
    cat "$dir/erros" >&2
    exit 1
}
cat "$dir/saida"
for f in "$dir"/cg.*; do
    desc=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f")
    total=$(sed -n 's/^summary: //p' "$f")
    [ -n "$desc" ] && printf '%s\t%s\n' "$desc" "$total"
done >"$dir/trechos"
echo
echo "instructions at $n lines:"
awk -F '\t' '
    { v[$1] = $2; printf "    %-32s %15.0f\n", $1, $2 }
    END {
        split("retorno: importar|retorno: processar|remessa", road, "|")
        for (i = 1; i <= 3; ++i) {
            e = v[road[i] ": estrada"]; p = v[road[i] ": piso"]
            if (p > 0) printf "ratio to the floor, %-20s %.2fx\n", road[i] ":", e / p
        }
    }' "$dir/trechos"
