#!/usr/bin/env bash
# veltra-probe debug against veltra-rcx-sim on a pseudo-terminal and against the simulated NXT
# brick: the program is downloaded, started and polled by the debugger, and the globals it
# computed are printed; a bad count of polls is refused.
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

cat > "$work/sum.c" <<'PROGRAM'
int nSum;
int nCount;
int nProduct;
task main()
{
  nCount = 1;
  while (nCount <= 10)
  {
    nSum = nSum + nCount;
    nCount = nCount + 1;
  }
  nProduct = nSum * 2 + 7;
  while (1)
    nCount = 11;
}
PROGRAM

for robot in "RCX --port $port" "NXT --transport sim"; do
    # shellcheck disable=SC2086
    "$probe" debug "$work/sum.c" --platform $robot --polls 4 > "$work/out" || fail "$robot: the debug run failed" "$work/out"
    for line in "nSum = 55" "nCount = 11" "nProduct = 117" "result: done"; do
        grep -qx "$line" "$work/out" || fail "$robot: missing '$line'" "$work/out"
    done
done

# The globals window steps over an array of structs by the padded size of one (12 bytes here, the
# members taking 10).
cat > "$work/records.c" <<'PROGRAM'
int nSum;
typedef struct
{
  short x;
  long y;
  byte z[2];
} P;
P q[2];
task main()
{
  q[1].y = 5;
  q[1].z[1] = 65;
  q[0].x = 3;
  while (1)
    nSum = 55;
}
PROGRAM
"$probe" debug "$work/records.c" --platform NXT --transport sim --polls 4 > "$work/out" ||
    fail "records: the debug run failed" "$work/out"
for line in "nSum = 55" "q[0].x = 3" "q[0].y = 0" "q[1].x = 0" "q[1].y = 5" "q[1].z[1] = 65 ('A')"; do
    grep -Fqx "$line" "$work/out" || fail "records: missing '$line'" "$work/out"
done

if "$probe" debug "$work/sum.c" --platform RCX --port "$port" --polls 0 > /dev/null 2>&1; then
    echo "a count of 0 polls was taken"; exit 1
fi
echo "probe debug: ok"
