#!/bin/bash
# Whole programs through veltra-probe compile: each case compiles one program of data/probe and
# compares the messages, the exit status and the last line the compile command shows. The bare
# cases use a program folder whose VELTRA.ini switches "IncludeSystemDefinitions" off; the system
# cases use one with the default settings and the system include files installed beside the probe,
# as a user's program folder has them.
#   probe_compile_test.sh PATH-TO-VELTRA-PROBE PATH-TO-DATA/probe
set -u
PROBE=$(realpath "$1")
DATA=$(realpath "$2")
FAILS=0
ROOT=$(mktemp -d /tmp/veltra-probe-compile-XXXXXX)
trap 'rm -rf "$ROOT"' EXIT
export XDG_CONFIG_HOME=$ROOT/config
mkdir -p "$ROOT/folder" "$XDG_CONFIG_HOME"
printf '[Settings]\nLastInstalledIDEVersion=798\n[Compiler]\nIncludeSystemDefinitions=0\n' > "$ROOT/folder/VELTRA.ini"
mkdir -p "$ROOT/system"
printf '[Settings]\nLastInstalledIDEVersion=798\n' > "$ROOT/system/VELTRA.ini"
cp -r "$(dirname "$PROBE")/Includes" "$ROOT/system/" || exit 2
cp "$DATA"/* "$ROOT/"
cd "$ROOT" || exit 2

fail() { echo "FAIL: $CASE: $*"; FAILS=$((FAILS + 1)); }

# run_case NAME FILE PLATFORM STATUS EXPECTED-MESSAGES LAST-LINE-OF-OUTPUT [PROGRAM-FOLDER]
run_case() {
    CASE=$1
    local out status
    out=$("$PROBE" compile "$2" --platform "$3" --program-folder "${7:-$ROOT/folder}" --messages "$ROOT/$CASE.messages")
    status=$?
    [ "$status" = "$4" ] || fail "exit status $status, expected $4"
    diff -u "$5" "$ROOT/$CASE.messages" > "$ROOT/$CASE.diff" || fail "messages differ: $(cat "$ROOT/$CASE.diff")"
    [ "$(tail -n 1 <<< "$out")" = "$6" ] || fail "output ends with '$(tail -n 1 <<< "$out")', expected '$6'"
}

NOT_PERFORMED="Code generation not performed. Errors during compilation."
#        case          file            platform status expected messages     last line shown
run_case clean         clean.c         NXT      0      clean.expected        "No compile errors"
run_case diagnostics   diagnostics.c   NXT      1      diagnostics.expected  "$NOT_PERFORMED"
run_case preprocessor  preprocessor.c  NXT      1      preprocessor.expected "$NOT_PERFORMED"
run_case ceiling       ceiling.c       NXT      1      ceiling.expected      "$NOT_PERFORMED"
run_case platform-nxt  platform.c      NXT      0      clean.expected        "No compile errors"
run_case platform-tx   platform.c      TETRIX   0      clean.expected        "No compile errors"
run_case platform-rcx  platform.c      RCX      1      platform-rcx.expected "$NOT_PERFORMED"

# The same command with the system include files, as a user compiles.
SYSTEM=$ROOT/system
run_case system-clean  clean.c         NXT      0      clean.expected        "No compile errors"  "$SYSTEM"
run_case drive-nxt     drive.c         NXT      0      clean.expected        "No compile errors"  "$SYSTEM"
run_case drive-tx      drive.c         TETRIX   0      clean.expected        "No compile errors"  "$SYSTEM"
run_case drive-rcx     drive.c         RCX      0      clean.expected        "No compile errors"  "$SYSTEM"
run_case drive-typos   drive-typos.c   NXT      1      drive-typos.expected  "$NOT_PERFORMED"     "$SYSTEM"

CASE=system-symbols-hidden
"$PROBE" compile drive.c --platform NXT --program-folder "$SYSTEM" --messages /dev/null \
    --symbols "$ROOT/drive.symbols" > /dev/null || fail "exit $?"
grep -q "motor\|wait10Msec\|TVMOpcode" "$ROOT/drive.symbols" &&
    fail "system symbols listed: $(tr '\n' '|' < "$ROOT/drive.symbols")"

CASE=summary
out=$("$PROBE" compile diagnostics.c --platform NXT --program-folder "$ROOT/folder" --messages /dev/null)
[ "$(head -n 1 <<< "$out")" = "4 Errors, 2 Warnings" ] || fail "summary '$(head -n 1 <<< "$out")'"

CASE=messages-to-standard-output
out=$("$PROBE" compile platform.c --platform RCX --program-folder "$ROOT/folder")
[ "$(head -n 1 <<< "$out")" = "$(cat platform-rcx.expected)" ] || fail "first line '$(head -n 1 <<< "$out")'"

CASE=symbols
"$PROBE" compile clean.c --platform NXT --program-folder "$ROOT/folder" --messages /dev/null \
    --symbols "$ROOT/clean.symbols" > /dev/null || fail "exit $?"
grep -q "^ *static short nSpeed .* (\*2) 7, 13, 18, 19, 21$" "$ROOT/clean.symbols" ||
    fail "no listing line of nSpeed: $(tr '\n' '|' < "$ROOT/clean.symbols")"
grep -q "^ *task main()= 0  *(\*10) $" "$ROOT/clean.symbols" || fail "no listing line of main"

CASE=default-settings-touch-no-configuration
"$PROBE" compile clean.c --messages "$ROOT/default.messages" > /dev/null
[ -z "$(ls -A "$XDG_CONFIG_HOME")" ] || fail "wrote into the configuration folder: $(ls -A "$XDG_CONFIG_HOME")"
grep -q ": Fatal: Cannot open system include file '" "$ROOT/default.messages" ||
    [ ! -s "$ROOT/default.messages" ] || fail "unexpected messages: $(cat "$ROOT/default.messages")"

CASE=probe-failures
"$PROBE" compile missing.c --program-folder "$ROOT/folder" > /dev/null 2>&1
[ $? = 2 ] || fail "a missing file should give 2"
"$PROBE" compile clean.c --platform VEX > /dev/null 2>&1
[ $? = 2 ] || fail "an unknown platform should give 2"
"$PROBE" compile > /dev/null 2>&1
[ $? = 2 ] || fail "no file should give 2"
"$PROBE" compile clean.c --program-folder "$ROOT/folder" --messages "$ROOT/no/such/folder/out" > /dev/null 2>&1
[ $? = 2 ] || fail "an unwritable messages file should give 2"

# A device or a named pipe is refused as a missing file is, as the main file and as an include,
# before it is read: a device without an end ran the compiler out of memory, a pipe held it.
CASE=not-regular-files
mkfifo "$ROOT/pipe.c"
for file in pipe.c /dev/zero; do
    out=$(timeout 60 "$PROBE" compile "$file" --program-folder "$ROOT/folder" 2>&1)
    status=$?
    [ "$status" = 2 ] || fail "$file: exit status $status, expected 2 as for a missing file"
    [ "$out" = "cannot read $file" ] || fail "$file: '$out'"
done
printf '#include "/dev/zero"\n#include "pipe.c"\n#include "missing.h"\ntask main() {}\n' > includes.c
timeout 60 "$PROBE" compile includes.c --program-folder "$ROOT/folder" --messages "$ROOT/includes.messages" > /dev/null
status=$?
[ "$status" = 1 ] || fail "includes: exit status $status, expected 1"
printf "includes.c:%d: Severe: Couldn't open '#include' file '%s'\n" 1 /dev/zero 2 pipe.c 3 missing.h |
    diff -u - "$ROOT/includes.messages" || fail "includes: messages differ"

if [ $FAILS -ne 0 ]; then
    echo "$FAILS failure(s)"
    exit 1
fi
echo "all cases passed"
