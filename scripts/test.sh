#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests with sanitizers, and runs every
# test, side by side; each window test starts a virtual X server of its own. Arguments go to ctest:
#   scripts/test.sh              every test
#   scripts/test.sh -LE full     the quick tier: all but the long fault loops and screenshot sets
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh test
cd build/test
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec ctest --output-on-failure -j "$(nproc)" "$@"
