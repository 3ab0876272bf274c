#!/usr/bin/env bash
# The debugger against the interpreter over programs written for other tests: every hand-written
# program of the compiler's tests (or the programs of tasks of tests/probe/data/tasks) and generated ones (the generator of the reference test), each
# on the simulated RCX (a pseudo-terminal) and the simulated NXT brick. A program that `veltra-probe
# run` ends within the step budget is run to its end by `veltra-probe debug --until-end`, and every
# global the run prints (array elements and struct members one a line, every width) must be shown
# by the debugger with the same value. Programs that do not end within the budget, that do not
# compile or that do not fit in the robot's memory are passed over.
#   probe_debug_sample_test.sh PROBE RCX_SIM COMPILER_TESTS HANDWRITTEN_FOLDER SHARD SHARDS SEEDS FIRST_SEED [STEPPED]
# The shard takes every SHARDS-th hand-written program from the SHARD-th, and SEEDS generated
# programs per robot from seed FIRST_SEED. The hand-written programs whose names match the pattern
# STEPPED are also stepped to their end (`debug --step`, every step moving its task on) and
# compared in the same way.
set -euo pipefail
probe="$1"
sim="$2"
compiler_tests="$3"
handwritten="$4"
shard="$5"
shards="$6"
seeds="$7"
first_seed="$8"
stepped="${9:-}"
# The budget of the interpreter run: a program that needs more is passed over.
steps=6000
work="$(mktemp -d)"
trap 'exec 3>&-; wait 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/in"
"$sim" < "$work/in" > "$work/port" &
exec 3> "$work/in"
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(head -1 "$work/port")"
[ -n "$port" ] || { echo "the simulated robot gave no port"; exit 1; }

# The generated programs of the seeds, every family of constructs (structs, unsigned bytes, typedefs,
# struct copies among them), for each robot its own (the RCX's are made for its limits). The host
# compiler's verdict on them is the reference test's, where some of these families have faults
# still open: here they are programs to run, and one the compiler refuses is passed over.
mkdir "$work/generated"
if [ "$seeds" -gt 0 ]; then
    VELTRA_REFERENCE_WRITE="$work/generated" VELTRA_REFERENCE_PROGRAMS="$seeds" \
        VELTRA_REFERENCE_FIRST_SEED="$first_seed" VELTRA_REFERENCE_FEATURES=0xffffffff \
        "$compiler_tests" --gtest_filter=ReferenceTest.GeneratedProgramsMatchTheHostCompiler \
        > "$work/reference.txt" 2>&1 || true
    [ "$(find "$work/generated" -name '*.c' | wc -l)" -eq $((2 * seeds)) ] ||
        { echo "the generator wrote no programs"; tail -20 "$work/reference.txt"; exit 1; }
fi

programs=()
i=0
for file in "$handwritten"/*.c; do
    [ -e "$file" ] || continue
    [ $((i % shards)) -eq "$shard" ] && programs+=("$file")
    i=$((i + 1))
done

compared=0
globals=0
skipped=0
retried=0
differences=0
stepped_runs=0
check() {
    local file="$1" platform="$2" name="$3" how="${4:---until-end}"
    local robot="NXT --transport sim"
    [ "$platform" = RCX ] && robot="RCX --port $port"
    local status=0
    "$probe" run "$file" --platform "$platform" --steps "$steps" > "$work/run" 2> "$work/run.err" || status=$?
    if [ "$status" -ne 0 ]; then
        skipped=$((skipped + 1))
        return
    fi
    # The link runs on the system's clock: on a loaded machine a reply can come after the link's
    # time-out, as on a noisy line, and the download fails. A failed run is tried again, twice.
    local tries=0
    # shellcheck disable=SC2086
    until "$probe" debug "$file" --platform $robot "$how" --polls 2 > "$work/out" 2>&1; do
        # A program larger than the robot's memory is refused, as the robot refuses it.
        if grep -q "is out of memory" "$work/out"; then
            skipped=$((skipped + 1))
            return
        fi
        tries=$((tries + 1))
        retried=$((retried + 1))
        # A step that ran nothing is the robot's fault, not the line's.
        if [ "$tries" -eq 3 ] || grep -q "^message: step .* ran nothing" "$work/out"; then
            echo "$name on $platform ($how): the debug run failed"
            cat "$work/out"
            differences=$((differences + 1))
            return
        fi
    done
    # A character's printable form after its number is the window's own.
    sed -E "s/ \('([^']|\\\\.|NULL)*'\)$//" "$work/out" > "$work/shown.raw"
    # The window names an element of an array of two or more dimensions by each index
    # (m[1][0]); the run counts the elements in their order in memory (m[2]): the window's rows
    # come in that order, so the n-th row of one array is its element n.
    python3 -c '
import re, sys
counts = {}
for line in sys.stdin:
    line = line.rstrip("\n")
    m = re.match(r"^([^[]*)((?:\[[0-9]+\]){2,})(.*? = .*)$", line)
    if m:
        key = (m.group(1), re.sub(r"= .*", "", m.group(3)))
        n = counts.get(key, 0)
        counts[key] = n + 1
        line = "%s[%d]%s" % (m.group(1), n, m.group(3))
    print(line)
' < "$work/shown.raw" > "$work/shown"
    compared=$((compared + 1))
    while IFS= read -r line; do
        globals=$((globals + 1))
        if ! grep -qxF "$line" "$work/shown"; then
            local shown
            shown="$(grep -F "${line%% = *} = " "$work/shown" | head -1 || true)"
            echo "$name on $platform ($how): the run prints '$line', the debugger shows '${shown:-nothing}'"
            differences=$((differences + 1))
        fi
    done < "$work/run"
}

for file in "${programs[@]}"; do
    for platform in RCX NXT; do
        check "$file" "$platform" "$(basename "$file")"
        # shellcheck disable=SC2053
        if [ -n "$stepped" ] && [[ "$(basename "$file")" == $stepped ]]; then
            check "$file" "$platform" "$(basename "$file")" --step
            stepped_runs=$((stepped_runs + 1))
        fi
    done
done
if [ -n "$stepped" ] && [ "$stepped_runs" -eq 0 ]; then
    echo "no program matches '$stepped'"
    differences=$((differences + 1))
fi
for file in "$work"/generated/*.c; do
    [ -e "$file" ] || continue
    base="$(basename "$file" .c)"
    check "$file" "${base%%-*}" "generated $base"
done

echo "probe debug sample: $compared runs compared ($stepped_runs of them stepped), $globals globals, $skipped passed over (not compiled, not ended within $steps steps or too large for the robot), $retried runs tried again, $differences differences"
[ "$differences" -eq 0 ] && [ "$compared" -gt 0 ]
