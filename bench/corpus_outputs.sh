#!/usr/bin/env bash
# Every output of a corpus of programs, to tell whether a change of the compiler's speed or memory
# changed anything a user gets: each shipped sample and each test program (tests/compiler/data,
# tests/fuzz) and generated programs of the whole-process benchmark, compiled by
# `veltra-probe compile` on RCX, NXT and TETRIX with the system include as a user's program folder
# has it, each in a fresh process; the messages, symbol table, assembly listing and program image of
# each go to OUT, one folder a platform.
#   bench/corpus_outputs.sh PROBE OUT          writes the outputs
#   bench/corpus_outputs.sh PROBE OUT REF      and compares them with those written before in REF
# Exit status 0 when REF is not given or every file matches, 1 when one differs.
# CORPUS_BENCH_SIZES chooses the generated programs' sizes ("0 500 2000 20000" without it),
# CORPUS_JOBS how many compiles run at once (3).
set -euo pipefail
probe=$(realpath "$1")
out=$(realpath -m "$2")
ref=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$out"
mkdir -p "$out/folder" "$out/programs"
printf '[Settings]\nLastInstalledIDEVersion=798\n' > "$out/folder/VELTRA.ini"
cp -r "$(dirname "$probe")/Includes" "$out/folder/"

# The programs, under names without folders, so that a listing names the same file in any tree.
n=0
while IFS= read -r -d '' file; do
    n=$((n + 1))
    cp "$file" "$out/programs/$(printf '%04d' "$n")_$(basename "$file" | tr ' ' '_')"
done < <(find "$here/data/Sample Programs" "$here/tests/compiler/data" "$here/tests/fuzz" -name '*.c' -print0 | sort -z)
python3 - "$here/bench" "$out/programs" ${CORPUS_BENCH_SIZES:-0 500 2000 20000} <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import whole_compile
for lines in map(int, sys.argv[3:]):
    for platform, limit in whole_compile.SUBROUTINE_LIMIT.items():
        with open(f"{sys.argv[2]}/bench_{lines}_{platform}.c", "w") as f:
            f.write(whole_compile.generate(lines, limit))
EOF

compile_one() {
    local probe=$1 out=$2 platform=$3 file=$4
    local name
    name=$(basename "$file" .c)
    local dest="$out/$platform/$name"
    cd "$out/programs"
    "$probe" compile "$(basename "$file")" --platform "$platform" --program-folder "$out/folder" \
        --messages "$dest.messages" --symbols "$dest.symbols" --listing "$dest.listing" \
        --image "$dest.image" > "$dest.stdout" 2>&1 && echo 0 > "$dest.status" || echo $? > "$dest.status"
}
export -f compile_one
for platform in RCX NXT TETRIX; do
    mkdir -p "$out/$platform"
    find "$out/programs" -name '*.c' -print0 | sort -z |
        xargs -0 -n 1 -P "${CORPUS_JOBS:-3}" bash -c 'compile_one "$@"' _ "$probe" "$out" "$platform"
done
echo "$(find "$out/programs" -name '*.c' | wc -l) programs on 3 platforms: $(find "$out/RCX" "$out/NXT" "$out/TETRIX" -type f | wc -l) files in $out"
[ -z "$ref" ] && exit 0
if diff -r -q "$ref/RCX" "$out/RCX" && diff -r -q "$ref/NXT" "$out/NXT" && diff -r -q "$ref/TETRIX" "$out/TETRIX"; then
    echo "every file matches $ref"
else
    exit 1
fi
