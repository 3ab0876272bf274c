#!/usr/bin/env bash
# A student's compile as a whole process: builds veltra-probe optimised with debug information
# (build/bench-probe) and prints the table of bench/whole_compile.py (generated programs of
# 2,000, 20,000 and 50,000 lines through `veltra-probe compile --image` with the system include
# and the default settings, median of 5 runs: wall time, lines per second, peak memory, and the
# peer compiler beside it when it is installed).
#   scripts/compile_bench.sh [--platform RCX|NXT|TETRIX] [--runs N] [--sizes 2000,20000,50000]
# VELTRA_BENCH_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${VELTRA_BENCH_BUILD:-build/bench-probe}"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_TESTS=ON >/dev/null
cmake --build "$tree" --target veltra-probe -j "$(nproc)" >/dev/null
exec python3 bench/whole_compile.py "$tree/bin/veltra-probe" "$@"
