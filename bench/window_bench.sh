#!/usr/bin/env bash
# What the user waits for in the whole IDE, through its real window and dialogs on a virtual X
# server of its own with openbox on it, as a user's desktop has (VELTRA_BENCH_WINDOW_MANAGER=none:
# a bare screen) (bench/window_bench.cpp), from an optimised tree with the benchmarks
# (build/bench, or the folder in VELTRA_BENCH_BUILD):
#   - Replace All of 10,000 and 100,000 matches through the Find and Replace dialog's button, its
#     one Undo and a save: the time until the text has changed and the window answers input
#     again, the paints made and the lines replaced, beside the model-only time of the same
#     Replace All and Undo (bench/editor_key_cost.cpp);
#   - F7 on a program of 100,000 lines and 25,000 names of the user's own, once the open has
#     compiled it: until the compile is done and the window answers;
#   - the first Ctrl+End in a 20,000-line program and the paints within 3 s after it;
#   - opening a 10,000 and a 100,000-line program with about 1.7 compile messages a line;
#   - the instructions of one idle pass with a focused editor (callgrind, from the pass's start to
#     its end, over 100 passes), after no event and after a key.
#   bench/window_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${VELTRA_BENCH_BUILD:-build/bench}"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRA_BENCH=ON -DVELTRA_TESTS=OFF >/dev/null
cmake --build "$tree" --target veltra_window_bench veltra_editor_key_cost veltra_data -j "${VELTRA_BUILD_JOBS:-$(nproc)}"
manager="${VELTRA_BENCH_WINDOW_MANAGER:-openbox}"
[ "$manager" = none ] && manager=""
echo "window manager: ${manager:-none}; load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
# The window bench starts its own screen (and window manager); the model-only figure needs one.
bench() { VELTRA_TEST_WINDOW_MANAGER="$manager" "$@" 2>/dev/null; }
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@" 2>/dev/null; }
for n in 10000 100000; do
    bench "$tree/bin/veltra_window_bench" replace "$n"
    echo -n "  model only: " && run "$tree/bin/veltra_editor_key_cost" replace "$n"
done
bench "$tree/bin/veltra_window_bench" compile 100000 25000
bench "$tree/bin/veltra_window_bench" end 20000
for n in 10000 100000; do
    bench "$tree/bin/veltra_window_bench" open "$n"
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# Instructions are counted over 100 idle passes of the running IDE, started and stopped by the bench:
# passes after no event, and passes each after a key.
for mode in idle idle-event; do
    passes=$(bench valgrind --tool=callgrind --instr-atstart=no \
        --callgrind-out-file="$out/$mode.%p" "$tree/bin/veltra_window_bench" "$mode" | awk '/^idle:/ { print $2 }')
    total=$(cat "$out/$mode".* | awk '/^totals:/ { n += $2 } END { print n + 0 }')
    what="idle with a focused editor"
    [ "$mode" = idle-event ] && what="idle pass after a key with a focused editor"
    awk -v t="$total" -v p="${passes:-0}" -v w="$what" 'BEGIN {
        if (p > 0) printf "%s: %.0f instructions a pass (%d passes counted)\n", w, t / p, p }'
done
