#!/usr/bin/env bash
# The IDE started as a user starts it, on a fresh account: its main window shows, a key typed
# through the X server reaches it, and it closes, with not one GTK critical message or warning on
# its output on the way (each names a window laid out or used wrongly).
set -euo pipefail
veltra="$1"
work="$(mktemp -d)"
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home"
# A virtual screen of its own: the server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "no virtual screen started"; cat "$work/xvfb.log"; exit 1; }
status=0
HOME="$work/home" DISPLAY=":$(head -n1 "$work/display")" VELTRA_STARTUP_REPORT=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout 120 "$veltra" >"$work/out.log" 2>&1 || status=$?
cat "$work/out.log"
[ "$status" -eq 0 ] || { echo "the IDE ended with status $status"; exit 1; }
grep -q "main frame shown after" "$work/out.log" || { echo "the main window never showed"; exit 1; }
grep -q "input answered after" "$work/out.log" || { echo "the key never reached the IDE"; exit 1; }
if grep -E -- "-(CRITICAL|WARNING) \*\*" "$work/out.log"; then
    echo "GTK reported the lines above while the IDE started and closed"
    exit 1
fi
