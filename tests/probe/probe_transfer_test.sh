#!/usr/bin/env bash
# veltra-probe download, firmware and rom-upload against veltra-rcx-sim on a pseudo-terminal (a
# robot with its ROM only), and download to the simulated NXT brick: the status lines, the result
# and the exit status.
set -euo pipefail
probe="$1"
sim="$2"
work="$(mktemp -d)"
trap 'exec 3>&-; wait 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/in"
"$sim" --no-firmware < "$work/in" > "$work/port" &
exec 3> "$work/in"
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(head -1 "$work/port")"
[ -n "$port" ] || { echo "the simulated robot gave no port"; exit 1; }

fail() { echo "$1"; cat "$2"; exit 1; }

printf 'int g;\nvoid f(int p)\n{\n  g = p;\n}\ntask main()\n{\n  f(3);\n}\n' > "$work/prog.c"
printf 'task main()\n{\n  g = ;\n}\n' > "$work/broken.c"

# A program window refuses a robot without firmware.
if "$probe" download "$work/prog.c" --platform RCX --port "$port" > "$work/nofw"; then
    fail "a download to a robot without firmware succeeded" "$work/nofw"
fi
grep -q "^message: RCX 'brick' is not responding to expanded RAM firmware" "$work/nofw" || fail "no refusal" "$work/nofw"
grep -qx "result: failed" "$work/nofw" || fail "no failed result" "$work/nofw"

# Firmware from an S-record file: 0x8000 .. 0x8FFF and the start record.
python3 - "$work/fw.mot" <<'PY'
import sys
def rec(t, addr, data):
    body = [len(data) + 3, addr >> 8, addr & 0xFF] + data
    return "S%d%s%02X\n" % (t, "".join("%02X" % b for b in body), ~sum(body) & 0xFF)
with open(sys.argv[1], "w") as f:
    f.write(rec(0, 0, list(b"fw.mot")))
    for a in range(0x8000, 0x9000, 16):
        f.write(rec(1, a, [(a + i) * 7 & 0xFF for i in range(16)]))
    f.write(rec(9, 0x8000, []))
PY
"$probe" firmware "$work/fw.mot" --platform RCX --port "$port" > "$work/fw" || fail "the firmware download failed" "$work/fw"
for line in "status: Downloading firmware" "status: Initializing after firmware download completed" "result: done"; do
    grep -qx "$line" "$work/fw" || fail "missing '$line'" "$work/fw"
done

# Now the program goes.
"$probe" download "$work/prog.c" --platform RCX --port "$port" > "$work/dl" || fail "the download failed" "$work/dl"
for line in "status: Preparing to download" "status: Downloading 'f'" "status: Downloading 'main'" "result: done"; do
    grep -qx "$line" "$work/dl" || fail "missing '$line'" "$work/dl"
done
if "$probe" download "$work/broken.c" --platform RCX --port "$port" > "$work/broken"; then
    fail "a program with errors was downloaded" "$work/broken"
fi
grep -qx "message: Code generation not performed. Errors during compilation." "$work/broken" || fail "no compile failure" "$work/broken"

# The ROM into an S-record file: S0, 1,024 S1 records, S9.
"$probe" rom-upload "$work/rom.h" --port "$port" > "$work/rom" || fail "the ROM upload failed" "$work/rom"
[ "$(grep -c '^S1' "$work/rom.h")" = 1024 ] || fail "not 1,024 S1 records" "$work/rom.h"
[ "$(head -c 2 "$work/rom.h")" = S0 ] && [ "$(tail -1 "$work/rom.h" | head -c 2)" = S9 ] || fail "no S0 or S9" "$work/rom.h"

# The NXT download over the simulated brick.
cp "$work/prog.c" "$work/my long_program name.c"
"$probe" download "$work/my long_program name.c" --platform NXT --transport sim > "$work/nxt" || fail "the NXT download failed" "$work/nxt"
grep -qx "status: Downloading 'myLongProgramNa.rxe'" "$work/nxt" || fail "not the robot name" "$work/nxt"

if "$probe" download "$work/prog.c" --platform RCX > /dev/null 2>&1; then
    echo "a download without a port was taken"; exit 1
fi
echo "probe transfer: ok"
