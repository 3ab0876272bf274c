#!/usr/bin/env bash
# A student's compile as a whole process: builds veltra-probe optimised with debug information
# (build/bench-probe) and prints the table of bench/whole_compile.py (generated programs of
# 2,000, 20,000 and 50,000 lines through `veltra-probe compile --image` with the system include
# and the default settings, median of 5 runs: wall time, lines per second, peak memory, and the
# peer compiler nqc beside it in the same run, installed here from the distribution's packages when
# it is missing, as scripts/setup.sh installs the others).
#   scripts/compile_bench.sh [--platform RCX|NXT|TETRIX] [--runs N] [--sizes 2000,20000,50000]
# VELTRA_BENCH_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${VELTRA_BENCH_BUILD:-build/bench-probe}"
if ! command -v nqc >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
    echo "Installing: nqc"
    # A refused install leaves the table without the peer's columns, not without a table.
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nqc >/dev/null ||
        { "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
          "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nqc >/dev/null; } ||
        echo "nqc could not be installed: the table has no peer column"
fi
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_TESTS=ON >/dev/null
cmake --build "$tree" --target veltra-probe -j "$(nproc)" >/dev/null
exec python3 bench/whole_compile.py "$tree/bin/veltra-probe" "$@"
