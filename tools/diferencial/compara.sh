#!/bin/sh
# Runs programs on two builds with copia_renomeados.so and compares what they
# leave behind: every file a writer renamed over its target, byte by byte,
# and every database as it was closed, row by row.
#   tools/diferencial/compara.sh BUILD_A BUILD_B OUT PROGRAM [ARGS...]
# PROGRAM is a name in the build folders (test_layouts_writers, kelmoran_bench
# ...). OUT/a and OUT/b keep the copies; differences are listed, and the exit
# status is 1 when there is any. KEL_SO_COMPARA=1 compares the copies of an
# earlier call again without running anything. Databases are compared with
# what differs from run to run masked (despeja_banco.py); a file, byte by byte.
set -eu
a=$1 b=$2 out=$3
shift 3
prog=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
so="$out/copia_renomeados.so"
mkdir -p "$out"
[ -n "${KEL_SO_COMPARA:-}" ] || cc -shared -fPIC -O2 -o "$so" "$here/copia_renomeados.c" -ldl
for lado in a b; do
    [ -z "${KEL_SO_COMPARA:-}" ] || break
    eval build=\$$lado
    rm -rf "$out/$lado"
    mkdir -p "$out/$lado"
    (cd "$out/$lado" && KEL_COPIA_DIR="$out/$lado" LD_PRELOAD="$so" QT_QPA_PLATFORM=offscreen \
        "$build/$prog" "$@" >"$out/$lado.saida" 2>&1) || echo "($lado: $prog saiu com $?)"
done
status=0
na=$(ls "$out/a" | wc -l)
nb=$(ls "$out/b" | wc -l)
[ "$na" = "$nb" ] || { echo "numbers of files differ: $na and $nb"; status=1; }
iguais=0
for f in $(ls "$out/a"); do
    [ -e "$out/b/$f" ] || { echo "only in a: $f"; status=1; continue; }
    case $f in
    *_QtProject.conf)
        # Qt's own settings (the file dialog's last folder): no file of ours
        iguais=$((iguais + 1)) ;;
    *.db)
        python3 "$here/despeja_banco.py" "$out/a/$f" >"$out/a/$f.txt"
        python3 "$here/despeja_banco.py" "$out/b/$f" >"$out/b/$f.txt"
        if cmp -s "$out/a/$f.txt" "$out/b/$f.txt"; then iguais=$((iguais + 1)); else
            echo "database $f differs:"; diff "$out/a/$f.txt" "$out/b/$f.txt" | head -10; status=1; fi
        rm -f "$out/a/$f.txt" "$out/b/$f.txt" ;;
    *)
        if cmp -s "$out/a/$f" "$out/b/$f"; then iguais=$((iguais + 1)); else
            echo "file $f differs:"; cmp "$out/a/$f" "$out/b/$f" | head -3; status=1; fi ;;
    esac
done
echo "$prog: $iguais of $na files and databases the same"
exit $status
