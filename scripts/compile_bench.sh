#!/usr/bin/env bash
# A student's compile as a whole process: builds veltra-probe optimised with debug information
# (build/bench-probe) and prints the table of bench/whole_compile.py (generated programs of
# 500, 2,000, 20,000, 50,000 and 100,000 lines through `veltra-probe compile --image` with the
# system include and the default settings, median of 5 runs: wall time, lines per second, peak
# memory, instructions a line, and beside them in the same run the peer compiler nqc and tcc on
# the same program as C, installed here from the distribution's packages when they are missing,
# as scripts/setup.sh installs the others; valgrind counts the instructions).
#   scripts/compile_bench.sh [--platform RCX|NXT|TETRIX] [--runs N] [--sizes 500,2000,...]
#                            [--no-instructions]
# VELTRA_BENCH_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${VELTRA_BENCH_BUILD:-build/bench-probe}"
missing=()
for tool in nqc tcc valgrind; do command -v "$tool" >/dev/null || missing+=("$tool"); done
if [ "${#missing[@]}" -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
    echo "Installing: ${missing[*]}"
    # A refused install leaves the table without those columns, not without a table.
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        { "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
          "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; } ||
        echo "${missing[*]} could not be installed: the table goes without them"
fi
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_TESTS=ON >/dev/null
cmake --build "$tree" --target veltra-probe -j "$(nproc)" >/dev/null
exec python3 bench/whole_compile.py "$tree/bin/veltra-probe" "$@"
