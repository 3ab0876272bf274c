#!/bin/bash
# Every output of the corpus of bench/corpus_outputs.sh (the shipped samples, the test programs,
# small generated programs; messages, symbol tables, listings and images on RCX, NXT and TETRIX)
# is the same in two runs, each compile a fresh process: nothing a user gets depends on where the
# objects lie in memory, which the address randomisation moves from process to process.
#   corpus_outputs_test.sh PATH-TO-VELTRA-PROBE SOURCE-FOLDER
set -u
PROBE=$(realpath "$1")
ROOT=$(mktemp -d /tmp/veltra-corpus-XXXXXX)
trap 'rm -rf "$ROOT"' EXIT
export XDG_CONFIG_HOME=$ROOT/config
export CORPUS_BENCH_SIZES="0 500"
mkdir -p "$XDG_CONFIG_HOME"
bash "$2/bench/corpus_outputs.sh" "$PROBE" "$ROOT/first" > "$ROOT/first.log" 2>&1 || { cat "$ROOT/first.log"; exit 1; }
if ! bash "$2/bench/corpus_outputs.sh" "$PROBE" "$ROOT/second" "$ROOT/first" > "$ROOT/second.log" 2>&1; then
    echo "FAIL: the outputs differ between two runs"
    cat "$ROOT/second.log"
    exit 1
fi
# The corpus compiled: every compile ran to its end (0 or 1: errors in the program), none failed
# in the probe or crashed.
if grep -L -x '[01]' "$ROOT"/second/{RCX,NXT,TETRIX}/*.status | grep -q .; then
    echo "FAIL: compiles that did not end with a status of 0 or 1:"
    grep -L -x '[01]' "$ROOT"/second/{RCX,NXT,TETRIX}/*.status
    exit 1
fi
tail -2 "$ROOT/second.log"
