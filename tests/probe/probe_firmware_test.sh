#!/usr/bin/env bash
# veltra-probe firmware against veltra-rcx-sim (a robot that runs firmware) on a pseudo-terminal:
# files that hold no firmware are refused with a message before anything is deleted, and the
# robot still takes a program afterwards; a whole firmware is done only once it answers.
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

fail() { echo "$1"; cat "$2"; exit 1; }

printf 'int g;\ntask main()\n{\n  g = 3;\n}\n' > "$work/prog.c"
: > "$work/empty.mot"
printf 'S0030000FC\nS90380007C\n' > "$work/records.mot"
printf 'S107100001020304DE\nS90380007C\n' > "$work/low.mot"
printf 'S107800001020304DE\nS9030000FC\n' > "$work/nostart.mot"
# One byte at 0x8000 and its start: no firmware is that small.
printf 'S10480005526\nS90380007C\n' > "$work/one.mot"
# Each checksum: the ones' complement of the byte sum.
python3 - "$work" <<'PY'
import sys
for name in ("low.mot", "nostart.mot"):
    path = sys.argv[1] + "/" + name
    out = []
    for line in open(path).read().split():
        body = bytes.fromhex(line[2:-2])
        out.append("%s%s%02X" % (line[:2], line[2:-2], ~sum(body) & 0xFF))
    open(path, "w").write("\n".join(out) + "\n")
PY

for file in empty records low nostart one; do
    if "$probe" firmware "$work/$file.mot" --platform RCX --port "$port" > "$work/$file.out"; then
        fail "the firmware download of $file.mot succeeded" "$work/$file.out"
    fi
    grep -qx "result: failed" "$work/$file.out" || fail "$file.mot: no failed result" "$work/$file.out"
    grep -q "^message: '$work/$file.mot' is no firmware file: .*The robot's firmware was left as it is.$" \
        "$work/$file.out" || fail "$file.mot: no message that says why" "$work/$file.out"
    if grep -q "Deleting existing firmware" "$work/$file.out"; then
        fail "$file.mot: the firmware was deleted" "$work/$file.out"
    fi
    "$probe" download "$work/prog.c" --platform RCX --port "$port" > "$work/dl" ||
        fail "after $file.mot the robot took no program" "$work/dl"
done

# A whole firmware: deleted, sent, and done once it answers.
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
for line in "status: Deleting existing firmware" "status: Downloading firmware" "result: done"; do
    grep -qx "$line" "$work/fw" || fail "missing '$line'" "$work/fw"
done
if grep -q "^message: " "$work/fw"; then
    fail "a good firmware download showed a box" "$work/fw"
fi
"$probe" download "$work/prog.c" --platform RCX --port "$port" > "$work/dl" || fail "no program after the firmware" "$work/dl"
# What cannot be read, as the firmware or as the boot loader the settings name, is refused as a
# missing file is, before the robot's firmware is deleted; the program ends without a crash.
mkdir "$work/folder.mot" "$work/settings"
mkfifo "$work/pipe.mot"
for file in "$work/folder.mot" "$work/pipe.mot" "$work/missing.mot"; do
    out="$work/unreadable.out"
    if "$probe" firmware "$file" --platform RCX --port "$port" > "$out" 2>&1; then
        fail "the firmware download of $file succeeded" "$out"
    fi
    grep -qx "result: failed" "$out" || fail "$file: no failed result" "$out"
    grep -qxF "message: Failed to build image from SREC file. '$file' could not be read." "$out" ||
        fail "$file: not the missing file's message" "$out"
    if grep -q "Deleting existing firmware" "$out"; then
        fail "$file: the firmware was deleted" "$out"
    fi
    printf '[Communications]\nFastDownloading=1\n[FileDirectories]\nFastLoadFW2400FileName=%s\n' "$file" \
        > "$work/settings/VELTRA.ini"
    "$probe" firmware "$work/fw.mot" --platform RCX --port "$port" --program-folder "$work/settings" > "$out" 2>&1 ||
        fail "with the loader $file the firmware download failed" "$out"
    grep -q "^message: Couldn't load fast loader file '$file' from disk. Standard loading will be used.$" "$out" ||
        fail "loader $file: not the missing loader's message" "$out"
    grep -qx "result: done" "$out" || fail "loader $file: not done" "$out"
    "$probe" download "$work/prog.c" --platform RCX --port "$port" > "$work/dl" ||
        fail "after the loader $file the robot took no program" "$work/dl"
done
# A line that loses one byte in a hundred, either way: each transfer ends done, or failed with a
# box that names the reason (no empty "''" where the reason goes).
for seed in 1 2; do
    mkfifo "$work/in$seed"
    "$sim" --lose-one-in 100 --seed "$seed" < "$work/in$seed" > "$work/port$seed" &
    exec 4> "$work/in$seed"
    for _ in $(seq 100); do [ -s "$work/port$seed" ] && break; sleep 0.05; done
    noisy="$(head -1 "$work/port$seed")"
    for what in "firmware $work/fw.mot" "download $work/prog.c"; do
        set -- $what
        out="$work/noisy-$seed-$1"
        "$probe" "$1" "$2" --platform RCX --port "$noisy" > "$out" || true
        if ! grep -qx "result: done" "$out"; then
            grep -qx "result: failed" "$out" || fail "seed $seed $1: no result" "$out"
            grep -q "^message: " "$out" || fail "seed $seed $1: failed without a box" "$out"
            if grep "^message: " "$out" | grep -q " ''"; then
                fail "seed $seed $1: a box without its reason" "$out"
            fi
        fi
    done
    exec 4>&-
done
echo "probe firmware: ok"
