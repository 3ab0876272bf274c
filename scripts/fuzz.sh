#!/usr/bin/env bash
# Fuzzes the compiler: builds the libFuzzer target over the whole compile (tests/fuzz/) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz, and runs it for SECONDS (default
# 600) on FUZZ_JOBS parallel jobs (default 4). The corpus grows in build/fuzz/corpus; every input
# that crashes, hangs (20 s) or runs out of memory lands in build/fuzz/crashes, which the script
# names at the end. Keep each fixed one in tests/fuzz/regressions with its .expected file.
# Each input compiles on the system include's symbols that the last full build kept, as the
# IDE's next compile may; every 1,024th (every one with VELTRA_FUZZ_COMPARE=1) is compiled by a full
# build too, and a difference between the two aborts like a crash. libFuzzer's own leak check
# after each input is off: a compile keeps its program until the next one, so libFuzzer would
# run every second input again to count its allocations. The target asks the leak sanitizer
# itself every 256 inputs, and each job's exit checks once more.
#   scripts/fuzz.sh [seconds]
#
# With --differential it runs the generator of random programs instead (tests/compiler/
# reference_programs.*) for SECONDS (default 600): each program compiled by our compiler for RCX
# and NXT with every optimisation off and on, run in the simulated robot's interpreter and
# compared global by global with the host C compiler's build of the same program. It starts from
# a seed of the clock (DIFF_FIRST_SEED chooses), takes every construct family in, and keeps each
# differing program with both outputs in build/fuzz/differential, which it names at the end with
# the programs run. DIFF_PLATFORMS names the platforms (default RCX,NXT,TETRIX). DIFF_FEATURES
# the families (a number of bits, default every one). DIFF_SETTINGS the optimisation settings
# each program is compiled at, by name with commas between: defaults, off, on, release (the
# Release preset); default off,on. One job runs the compiler tests of build/test (sanitizers on); DIFF_JOBS=N
# runs N processes of a release build without sanitizers (build/release) on neighbouring seed
# ranges, for long runs. DIFF_SEEDS=N stops after N seeds in all (both platforms each); without
# SECONDS it then runs until they are done.
#   scripts/fuzz.sh --differential [seconds]
#   DIFF_JOBS=6 DIFF_SEEDS=50000 scripts/fuzz.sh --differential
#   DIFF_JOBS=4 DIFF_SEEDS=20000 DIFF_SETTINGS=release scripts/fuzz.sh --differential
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--differential" ]; then
    seeds="${DIFF_SEEDS:-}"
    seconds="${2:-$([ -n "$seeds" ] && echo 0 || echo 600)}"
    jobs="${DIFF_JOBS:-1}"
    bash scripts/setup.sh
    if [ "$jobs" -gt 1 ]; then
        build=build/release
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRA_SANITIZE=OFF -DVELTRA_TESTS=ON \
            >/dev/null
    else
        build=build/test
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRA_SANITIZE=ON -DVELTRA_TESTS=ON \
            -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
    fi
    cmake --build "$build" --target veltra_compiler_tests -j "$(nproc)"
    out=$PWD/build/fuzz/differential
    mkdir -p "$out"
    rm -f "$out"/job-*.log
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    first="${DIFF_FIRST_SEED:-$(( $(date +%s) % 1000000 * 1000 ))}"
    # Each job takes its own range of seeds: a share of DIFF_SEEDS, else a million.
    share=$(( ${seeds:-$(( jobs * 1000000 ))} / jobs ))
    pids=()
    for (( j = 0; j < jobs; j++ )); do
        count=$share
        [ -n "$seeds" ] && [ "$j" -eq $(( jobs - 1 )) ] && count=$(( seeds - share * (jobs - 1) ))
        env VELTRA_TESTS=1 VELTRA_REFERENCE_SECONDS="$seconds" VELTRA_REFERENCE_FEATURES="${DIFF_FEATURES:-0xFFFFFFFF}" \
            VELTRA_REFERENCE_PLATFORMS="${DIFF_PLATFORMS:-RCX,NXT,TETRIX}" \
            VELTRA_REFERENCE_SETTINGS="${DIFF_SETTINGS:-off,on}" \
            VELTRA_REFERENCE_FIRST_SEED=$(( first + j * share )) VELTRA_REFERENCE_OUT="$out" \
            ${seeds:+VELTRA_REFERENCE_PROGRAMS=$count} \
            "$build/bin/veltra_compiler_tests" --gtest_filter=ReferenceTest.GeneratedProgramsMatchTheHostCompiler \
            --gtest_brief=1 > "$out/job-$j.log" 2>&1 &
        pids+=($!)
    done
    status=0
    for pid in "${pids[@]}"; do
        wait "$pid" || status=$?
    done
    for (( j = 0; j < jobs; j++ )); do
        echo "job $j, seeds from $(( first + j * share )): $(grep -h ' programs, ' "$out/job-$j.log" || echo 'no summary')"
    done
    awk '/ programs, .* compiles and runs, / { p += $1; r += $3; d += $7 }
         END { printf "In all: %d programs, %d compiles and runs, %d differences\n", p, r, d }' "$out"/job-*.log
    found=$(find "$out" -name '*.txt' | wc -l)
    echo "Programs that differed from the host C compiler: $found, in $out"
    exit "$status"
fi
seconds="${1:-600}"
jobs="${FUZZ_JOBS:-4}"
bash scripts/setup.sh fuzz
cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DVELTRA_SANITIZE=ON -DVELTRA_TESTS=OFF -DVELTRA_FUZZ=ON >/dev/null
cmake --build build/fuzz --target veltra-fuzz-compile -j "$(nproc)"

root=$PWD/build/fuzz
crashes=$root/crashes
seeds=$root/seeds
mkdir -p "$root/corpus" "$crashes"
rm -rf "$seeds"
mkdir -p "$seeds"
# Seeds: the fuzz corpus and the kept inputs as they are, and the sample programs of the compiler
# tests on every platform with the system include off and on, and compiled twice (the first two
# bytes choose it).
cp tests/fuzz/corpus/* "$seeds/"
find tests/fuzz/regressions -type f ! -name '*.expected' -exec cp {} "$seeds/" \;
for program in tests/compiler/data/probe/*.c; do
    for header in 00 01 10 11 20 21 13 23; do
        { printf '%s' "$header"; cat "$program"; } > "$seeds/$header-$(basename "$program")"
    done
done

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
"$root/bin/veltra-fuzz-compile" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -entropic=0 -timeout=20 -rss_limit_mb=2048 -max_len=8192 -detect_leaks=0 \
    -dict=tests/fuzz/compile.dict -artifact_prefix="$crashes/" "$root/corpus" "$seeds" || status=$?
found=$(find "$crashes" -type f | wc -l)
echo "Inputs that crashed, hung or ran out of memory: $found, in $crashes"
[ "$found" -eq 0 ] && exit "$status"
exit 1
