#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests with sanitizers, and runs every
# test, side by side; each window test starts a virtual X server of its own. Arguments go to ctest:
#   scripts/test.sh              every test
#   scripts/test.sh -LE full     the quick tier: all but the long fault loops and screenshot sets
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Every test: the whole release build of the program layouts test starts now, at a low priority,
# beside the test build (its test reports what this run found), rather than last of all.
if [ $# -eq 0 ]; then
    early="$PWD/build/test/program_layouts_early"
    rm -rf "$early"
    mkdir -p "$early"
    touch "$early/started"
    (
        status=0
        # Half the cores at most, so that the two builds side by side stay within the memory.
        export VELTRA_BUILD_JOBS=$((($(nproc) + 1) / 2))
        nice -n 5 bash tests/app/program_layouts_test.sh "$PWD" "$PWD/build/test/tests/program_layouts" \
            >"$early/log" 2>&1 || status=$?
        echo "$status" >"$early/status.new"
        mv "$early/status.new" "$early/status"
    ) &
    export VELTRA_LAYOUTS_EARLY="$early"
fi
bash scripts/build.sh test
cd build/test
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A core for every test that computes, and beside them slots for the window tests, which spend much
# of their time waiting: as many as the memory holds beside the computing tests (under the
# sanitizers a window test holds about 650 MB, a computing one up to a few hundred; a few gigabytes
# kept free), at most one a core.
cores=$(nproc)
available_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
displays=$(((available_mb - 4096 - cores * 300) / 700))
[ "$displays" -gt "$cores" ] && displays=$cores
[ "$displays" -lt 1 ] && displays=1
cat >resources.json <<EOF
{"version": {"major": 1, "minor": 0},
 "local": [{"cores": [{"id": "0", "slots": $cores}], "displays": [{"id": "0", "slots": $displays}]}]}
EOF
ctest --output-on-failure --resource-spec-file resources.json -j "$((cores + displays + 1))" "$@"
