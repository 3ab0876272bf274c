#!/bin/bash
# The assembly listing and the program image through veltra-probe compile. The listings of
# data/listings/listing.c (a loop, a switch, a call and a float constant) on NXT and RCX must match
# the golden files line for line; the break counter's number in "Goto break location (%d)" is
# masked, it depends on how many breaks the process compiled before.
#
# To regenerate the golden files after a deliberate change of the code or the listing, run
#   VELTRA_UPDATE_GOLDEN=1 ctest -R probe_listing
# (or this script with the variable set) and review the diff of tests/compiler/data/listings.
#   probe_listing_test.sh PATH-TO-VELTRA-PROBE PATH-TO-DATA/listings
set -u
PROBE=$(realpath "$1")
DATA=$(realpath "$2")
FAILS=0
ROOT=$(mktemp -d /tmp/veltra-probe-listing-XXXXXX)
trap 'rm -rf "$ROOT"' EXIT
export XDG_CONFIG_HOME=$ROOT/config
mkdir -p "$ROOT/folder" "$XDG_CONFIG_HOME"
printf '[Settings]\nLastInstalledIDEVersion=798\n[Compiler]\nIncludeSystemDefinitions=0\n' > "$ROOT/folder/VELTRA.ini"
cp "$DATA"/*.c "$ROOT/"
cd "$ROOT" || exit 2

fail() { echo "FAIL: $CASE: $*"; FAILS=$((FAILS + 1)); }
mask() { sed -E 's/Goto break location \([0-9]+\)/Goto break location (N)/' "$1"; }

for PLATFORM in NXT RCX; do
    CASE=listing-$PLATFORM
    GOLDEN=$DATA/listing-$(tr 'A-Z' 'a-z' <<< "$PLATFORM").expected
    "$PROBE" compile listing.c --platform "$PLATFORM" --program-folder "$ROOT/folder" --messages /dev/null \
        --listing "$ROOT/$CASE.raw" > /dev/null || fail "exit status $?"
    mask "$ROOT/$CASE.raw" > "$ROOT/$CASE.lst"
    if [ -n "${VELTRA_UPDATE_GOLDEN:-}" ]; then
        cp "$ROOT/$CASE.lst" "$GOLDEN"
        echo "rewrote $GOLDEN"
    fi
    diff -u "$GOLDEN" "$ROOT/$CASE.lst" > "$ROOT/$CASE.diff" || fail "listing differs: $(cat "$ROOT/$CASE.diff")"
done

# The drive program (motor for a second, wait for the touch sensor, beep) with the system include
# files, as a user compiles it: no message at all, and the listing shows the device stores, the
# wait, the sensor test and the sound on each platform.
mkdir -p "$ROOT/system"
printf '[Settings]\nLastInstalledIDEVersion=798\n' > "$ROOT/system/VELTRA.ini"
cp -r "$(dirname "$PROBE")/Includes" "$ROOT/system/" || exit 2
cp "$DATA/../probe/drive.c" "$ROOT/"
for PLATFORM in NXT TETRIX RCX; do
    CASE=drive-$PLATFORM
    GOLDEN=$DATA/drive-$(tr 'A-Z' 'a-z' <<< "$PLATFORM").expected
    "$PROBE" compile drive.c --platform "$PLATFORM" --program-folder "$ROOT/system" \
        --messages "$ROOT/$CASE.messages" --listing "$ROOT/$CASE.lst" > /dev/null || fail "exit status $?"
    [ -s "$ROOT/$CASE.messages" ] && fail "messages: $(tr '\n' '|' < "$ROOT/$CASE.messages")"
    if [ -n "${VELTRA_UPDATE_GOLDEN:-}" ]; then
        cp "$ROOT/$CASE.lst" "$GOLDEN"
        echo "rewrote $GOLDEN"
    fi
    diff -u "$GOLDEN" "$ROOT/$CASE.lst" > "$ROOT/$CASE.diff" || fail "listing differs: $(cat "$ROOT/$CASE.diff")"
done

# The NXT image: header, offset table and pool as the brick reads them.
CASE=image-nxt
"$PROBE" compile pool.c --platform NXT --program-folder "$ROOT/folder" --messages /dev/null \
    --image "$ROOT/pool.rxe" > /dev/null || fail "exit status $?"
SIZE=$(stat -c %s "$ROOT/pool.rxe")
word() { od -An -tu2 -j $((200 + $1)) -N2 --endian=little "$ROOT/pool.rxe" | tr -d ' '; }
bytes() { od -An -tx1 -j "$1" -N "$2" "$ROOT/pool.rxe" | tr -d ' \n'; }
[ "$(head -c 9 "$ROOT/pool.rxe")" = "VeltraNXT" ] || fail "no signature"
[ "$(bytes 76 2)" = "1e03" ] || fail "header version $(bytes 76 2)"
[ "$(word 0)" = $((SIZE - 200)) ] || fail "word 0 is $(word 0), file size $SIZE"
[ "$(word 2)" = 22 ] || fail "word 1 is $(word 2), expected 20 tasks + 1 subroutine + 1"
[ "$(word 50)" = 4 ] || fail "pool size $(word 50)"
[ "$(bytes 256 4)" = "0000c03f" ] || fail "pool holds $(bytes 256 4)"
[ "$(word 4)" = 60 ] || fail "task 0 starts at $(word 4)"

# The RCX image: the subroutine's bytes (its "G05 = G04 + G04" first), then task main's, as the
# download sends them.
CASE=image-rcx
"$PROBE" compile listing.c --platform RCX --program-folder "$ROOT/folder" --messages /dev/null \
    --image "$ROOT/listing.rcx" > /dev/null || fail "exit status $?"
[ "$(od -An -tx1 -N4 "$ROOT/listing.rcx" | tr -d ' \n')" = "a82b0500" ] || fail "does not start with the subroutine"
[ "$(od -An -tx1 -j $(($(stat -c %s "$ROOT/listing.rcx") - 1)) -N1 "$ROOT/listing.rcx" | tr -d ' ')" = "f6" ] ||
    fail "does not end with task main's return"

CASE=image-with-errors
printf 'task main()\n{\n  nothing = 1;\n}\n' > bad.c
"$PROBE" compile bad.c --platform NXT --program-folder "$ROOT/folder" --messages /dev/null \
    --image "$ROOT/bad.rxe" > /dev/null
[ $? = 1 ] || fail "exit status, expected 1"
[ -e "$ROOT/bad.rxe" ] && fail "an image was written for a program with errors"

[ "$FAILS" = 0 ] && echo "all listing and image cases passed"
exit $((FAILS > 0))
