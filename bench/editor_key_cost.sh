#!/usr/bin/env bash
# The source view's whole-process figures under a virtual X server, from an optimised tree with the
# benchmarks (build/bench, or the folder in VELTRA_BENCH_BUILD):
#   - instructions of one key typed at the end of a 5-line and of a 20,000-line program (callgrind,
#     counted from the key to the end of its repaint; the 20,000-line key should cost at most 1.5
#     times the 5-line one);
#   - the same for the first key, which makes the text modified;
#   - instructions of the first Ctrl+End in a freshly shown 5-line and 20,000-line program;
#   - the time of Replace All of 10,000 and 100,000 matches and of its one Undo.
#   bench/editor_key_cost.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${VELTRA_BENCH_BUILD:-build/bench}"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRA_BENCH=ON -DVELTRA_TESTS=OFF >/dev/null
cmake --build "$tree" --target veltra_editor_key_cost -j "${VELTRA_BUILD_JOBS:-$(nproc)}"
program="$tree/bin/veltra_editor_key_cost"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
instructions() { # mode lines
    xvfb-run -a -s "-screen 0 1280x1024x24" valgrind --tool=callgrind --instr-atstart=no \
        --callgrind-out-file="$out/$1.$2.%p" "$program" "$1" "$2" >/dev/null 2>&1
    # Only the process that ran the program counted anything (a helper process counts 0).
    cat "$out/$1.$2".* | awk '/^totals:/ { n += $2 } END { print n }'
}
for mode in key firstkey end; do
    small=$(instructions "$mode" 5)
    large=$(instructions "$mode" 20000)
    awk -v m="$mode" -v s="$small" -v l="$large" 'BEGIN {
        printf "%-4s  5 lines %12d instructions   20,000 lines %12d   ratio %.2f\n", m, s, l, l / s }'
done
for matches in 10000 100000; do
    xvfb-run -a -s "-screen 0 1280x1024x24" "$program" replace "$matches"
done
