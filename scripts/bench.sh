#!/usr/bin/env bash
# Builds an optimised tree with the benchmarks (build/bench) and runs the compile benchmark, one
# program size per process so that each peak memory figure belongs to its size, then the IDE's
# start-up against a bare wxWidgets frame (bench/startup.sh: shown, ready for a key, processor time).
#   scripts/bench.sh [extra Google Benchmark arguments]
# VELTRA_BENCH_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${VELTRA_BENCH_BUILD:-build/bench}"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRA_BENCH=ON -DVELTRA_TESTS=OFF >/dev/null
cmake --build "$tree" --target veltra_compile_bench veltra -j "$(nproc)"
for size in 2000 20000 50000; do
    "$tree/bin/veltra_compile_bench" --benchmark_filter="BM_CompileProgram/${size}\$" "$@"
done
# The optimiser's A/B: off, the default switches, every switch on (0, 1, 2 after the size).
for size in 2000 20000 50000; do
    for mode in 0 1 2; do
        "$tree/bin/veltra_compile_bench" --benchmark_filter="BM_CompileOptimiser/${size}/${mode}\$" "$@"
    done
done
# The source view on 50,000 lines, under a virtual X server.
cmake --build "$tree" --target veltra_editor_bench -j "$(nproc)"
xvfb-run -a -s "-screen 0 1280x1024x24" "$tree/bin/veltra_editor_bench" "$@"
bash bench/startup.sh "$tree" 10
