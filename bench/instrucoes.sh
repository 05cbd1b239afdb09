#!/bin/sh
# The three roads against their floors in instructions (callgrind counts them
# without the machine's noise): the return import and processing and the
# Bradesco remittance generation, each at N lines (100,000 unless given); and
# the operator's whole "Gerar Arquivo" (checks, dataset, file, recording,
# closing steps) on N pending instructions, per instruction beside the
# floor of the file alone (no floor does its checks and closing steps).
#   bench/instrucoes.sh [BUILD_DIR] [N] [BENCHMARK...]
# (the benchmarks remessa_piso, workbench_retorno and workbench_remessa unless
# named). The data vary from line to line as a day's do; KEL_DADOS=uniformes
# gives every line the same client, value and dates, as earlier figures had.
# Each stretch is counted between the benchmark's marks (bench/Instrucoes.h);
# the ratios are printed at the end.
set -eu
build=${1:-build}
n=${2:-100000}
shift $(( $# < 2 ? $# : 2 ))
[ $# -gt 0 ] || set -- remessa_piso workbench_retorno workbench_remessa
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
awk -F '\t' -v n="$n" '
    { v[$1] = $2; printf "    %-32s %15.0f\n", $1, $2 }
    END {
        split("retorno: importar|retorno: processar|remessa", road, "|")
        for (i = 1; i <= 3; ++i) {
            e = v[road[i] ": estrada"]; p = v[road[i] ": piso"]
            if (p > 0) printf "ratio to the floor, %-20s %.2fx\n", road[i] ":", e / p
        }
        g = v["remessa: gerar arquivo: estrada"]; p = v["remessa: piso"]
        if (g > 0) printf "gerar arquivo (b_EnviarClick): %.0f a line; %.2fx the file floor'"'"'s %.0f\n", g / n, (g / n) / (p / n), p / n
    }' "$dir/trechos"
