#!/usr/bin/env bash
# veltra-probe link against veltra-rcx-sim on a pseudo-terminal: the robot window connects, then
# the replies, the repeated-opcode flip, a failure text, a missing port with its message box; the
# NXT link over the simulated brick.
set -euo pipefail
probe="$1"
sim="$2"
work="$(mktemp -d)"
trap 'exec 3>&-; wait 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/in"
"$sim" < "$work/in" > "$work/port" &
exec 3> "$work/in"
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(head -1 "$work/port")"
[ -n "$port" ] || { echo "the simulated robot gave no port"; exit 1; }

out="$("$probe" link --platform RCX --port "$port" 10 10 "12 00 05" 15010305070B 63008004 "63 00 80 04/2" || true)"
expected="EF
E7
ED 00 00
EA 00 03 00 01 00 07 98 00
9C 00 00 00 00
failed: Invalid checksum: Received '00', Expected '94'. Difference '6C' or'94'.
status: Closing communications link"
if [ "$out" != "$expected" ]; then
    echo "unexpected output:"; echo "$out"; exit 1
fi

if "$probe" link --port /dev/veltra-no-such-port 10 > "$work/missing"; then
    echo "a missing port succeeded"; exit 1
fi
grep -q "^failed: Failure opening '/dev/veltra-no-such-port' serial file:" "$work/missing" || { cat "$work/missing"; exit 1; }
grep -q "^message: Failed to open Windows communication file to with Robot. " "$work/missing" || { cat "$work/missing"; exit 1; }

# The USB tower's name makes the USB tower link; without a tower on this machine it says so.
if "$probe" link --port '\\.\LEGOTOWER1' 10 > "$work/notower"; then
    echo "a missing USB tower succeeded"; exit 1
fi
grep -qF "LEGOTOWER1' serial file:" "$work/notower" || { cat "$work/notower"; exit 1; }

# The NXT link over the simulated brick, and over a USB bus without bricks.
out="$("$probe" link --platform NXT --transport sim 10 "12 02 07")"
expected="brick: Brick1
EF
ED 07 00"
if [ "$out" != "$expected" ]; then
    echo "unexpected NXT output:"; echo "$out"; exit 1
fi
if "$probe" link --platform NXT --transport usb 10 > "$work/nousb"; then
    echo "a USB bus without bricks succeeded"; exit 1
fi
grep -q "^failed: " "$work/nousb" || { cat "$work/nousb"; exit 1; }
if "$probe" link --platform NXT --transport floppy 10 2> /dev/null; then
    echo "an unknown transport was taken"; exit 1
fi
echo "probe link: ok"
