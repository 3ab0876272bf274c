#!/usr/bin/env bash
# The release tree the run script builds, and the program installed from it with cmake --install,
# each find their own system include, templates, help and pictures: a clean clone is built as the
# run script builds it, and a sample program compiles in it and in an installed prefix with the
# program folder each finds by itself (no --program-folder).
# usage: program_layouts_test.sh SOURCE_DIR [WORK_DIR]
# WORK_DIR (emptied first, removed at the end) keeps the clone at the same path run after run, so a
# compiler cache the build is given finds the objects of the last run.
set -euo pipefail
# scripts/test.sh starts this test before it builds the tests, at a low priority, so that its
# release build takes the processors the test build leaves idle; the test run then reports what
# that run found. VELTRA_LAYOUTS_EARLY names the folder of that run ("status" once it ended).
if [ -n "${VELTRA_LAYOUTS_EARLY:-}" ] && [ -e "$VELTRA_LAYOUTS_EARLY/started" ]; then
    while [ ! -e "$VELTRA_LAYOUTS_EARLY/status" ]; do sleep 1; done
    cat "$VELTRA_LAYOUTS_EARLY/log"
    exit "$(cat "$VELTRA_LAYOUTS_EARLY/status")"
fi
src="$1"
if [ -n "${2:-}" ]; then
    top="$2"
    rm -rf "$top"
    mkdir -p "$top"
else
    top="$(mktemp -d "${TMPDIR:-/tmp}/veltra-layouts-XXXXXX")"
fi
trap 'rm -rf "$top"' EXIT
fail=0
check() { # description, command...
    local what="$1"; shift
    if "$@" >"$top/out" 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; cat "$top/out"; fail=1; fi
}
# A clean clone of the sources as they stand (what git tracks or would, no build trees), built as
# the run script builds it; the probe is added to the same tree to compile as the program does.
clone="$top/clone"
mkdir -p "$clone"
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$src" ls-files -z --cached --others --exclude-standard |
        tar -C "$src" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$clone" -xf -
else
    tar -C "$src" --exclude=./build -cf - . | tar -C "$clone" -xf -
fi
tree="$clone/build/release"
# Where the program finds its data does not hang on how hard the compiler optimises: the tree is
# first configured at -O1 without debug information (still NDEBUG, as a release is), which the run
# script's configure then keeps, at well under two thirds of the release flags' compile time.
cmake -S "$clone" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" >"$top/build.log" 2>&1 ||
    { tail -40 "$top/build.log"; exit 1; }
(cd "$clone" && bash scripts/build.sh release) >>"$top/build.log" 2>&1 || { tail -40 "$top/build.log"; exit 1; }
cmake -S "$clone" -B "$tree" -DVELTRA_TESTS=ON >/dev/null
cmake --build "$tree" --target veltra-probe >>"$top/build.log" 2>&1 || { tail -40 "$top/build.log"; exit 1; }
prefix="$top/prefix"
cmake --install "$tree" --prefix "$prefix" >/dev/null
cp "$tree/bin/veltra-probe" "$prefix/bin/"

for folder in "$tree/bin" "$prefix/share/veltra"; do
    for f in Includes/VeltraIncludes.h Includes/BuiltInVariables.txt Includes/BuiltInVariables.XRef \
        "Veltra Documentation/LocalStart.htm" Veltra.hhp WizardPics/PlatformType; do
        check "$folder has $f" test -e "$folder/$f"
    done
done
check "the program is installed" test -x "$prefix/bin/veltra"
check "no udev rules in the data folder" test ! -e "$prefix/share/veltra/udev"

# A sample compiles with the system include each program finds beside itself.
for probe in "$tree/bin/veltra-probe" "$prefix/bin/veltra-probe"; do
    data="$(dirname "$probe")"
    [ -e "$data/Includes" ] || data="$prefix/share/veltra"
    for sample in "NXT/Drive Forward.c" "NXT/Play Tune.c" "RCX/Touch Stop.c"; do
        platform="${sample%%/*}"
        check "$probe compiles $sample" "$probe" compile "$data/Sample Programs/$sample" --platform "$platform"
    done
done
[ "$fail" = 0 ]
