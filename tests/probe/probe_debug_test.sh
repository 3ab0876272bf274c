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

# A program that ends: --until-end reads the globals once a status read finds it ended.
sed '/while (1)/,$d' "$work/sum.c" > "$work/ends.c"
echo "}" >> "$work/ends.c"
for robot in "RCX --port $port" "NXT --transport sim"; do
    # shellcheck disable=SC2086
    "$probe" debug "$work/ends.c" --platform $robot --until-end --polls 1 > "$work/out" ||
        fail "$robot: the debug run to the end failed" "$work/out"
    for line in "nSum = 55" "nCount = 11" "nProduct = 117" "result: done"; do
        grep -qx "$line" "$work/out" || fail "$robot, to the end: missing '$line'" "$work/out"
    done
done

# Every width of global, in arrays and struct members: what the debugger reads from the robot is
# what the interpreter run prints. Only the program's globals are compared (the window also lists
# main's locals), and a character's printable form after its number is left out.
cat > "$work/widths.c" <<'PROGRAM'
char c1 = 7;
char cNeg = -15;
unsigned char uc = 200;
short s1 = -1234;
int i1 = 31000;
long lA = -2;
long lBig = 305419896;
float f1 = 1.5;
char cArr[5];
unsigned char ucArr[3];
int iArr[4];
long lArr[3];
float fArr[2];
typedef struct
{
  char a;
  int b;
  long c;
  unsigned char d;
  float e;
} TMixed;
TMixed rec;
TMixed recs[2];
typedef short TRow[3];
TRow row;
task main()
{
  int j;
  for (j = 0; j < 5; j++)
    cArr[j] = j * 50 - 60;
  for (j = 0; j < 3; j++)
    ucArr[j] = j * 100 + 10;
  for (j = 0; j < 4; j++)
    iArr[j] = j * -9000 + 7;
  lA = lA * 65536 + 1;
  lArr[0] = -70000;
  lArr[1] = 99999;
  lArr[2] = lBig + 1;
  fArr[0] = f1 * 3;
  fArr[1] = -2.25;
  rec.a = -100;
  rec.b = -2;
  rec.c = 123456789;
  rec.d = 250;
  rec.e = 1500.25;
  recs[1].a = 33;
  recs[1].b = 4660;
  recs[1].c = -305419896;
  recs[1].d = 129;
  recs[0].e = -0.5;
  row[2] = -7;
  while (1)
    c1 = 7;
}
PROGRAM
for robot in "RCX --port $port" "NXT --transport sim"; do
    platform="${robot%% *}"
    # The run never ends (the last loop): its status is 3, its globals are those after the steps.
    status=0
    "$probe" run "$work/widths.c" --platform "$platform" --steps 100000 > "$work/run" 2> /dev/null || status=$?
    [ "$status" -eq 3 ] || fail "$platform: the run ended with $status" "$work/run"
    [ "$(wc -l < "$work/run")" -eq 43 ] || fail "$platform: the run printed other globals" "$work/run"
    # shellcheck disable=SC2086
    "$probe" debug "$work/widths.c" --platform $robot --polls 4 > "$work/out" || fail "$platform: the debug run failed" "$work/out"
    sed -E "s/ \('([^']|\\\\.|NULL)*'\)$//" "$work/out" > "$work/shown"
    while IFS= read -r line; do
        grep -qxF "$line" "$work/shown" || fail "$platform: the debugger does not show '$line'" "$work/out"
    done < "$work/run"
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
  q[1].z[0] = 127;
  q[0].x = 3;
  while (1)
    nSum = 55;
}
PROGRAM
"$probe" debug "$work/records.c" --platform NXT --transport sim --polls 4 > "$work/out" ||
    fail "records: the debug run failed" "$work/out"
for line in "nSum = 55" "q[0].x = 3" "q[0].y = 0" "q[1].x = 0" "q[1].y = 5" "q[1].z[1] = 65 ('A')" "q[1].z[0] = 127 ('.')"; do
    grep -Fqx "$line" "$work/out" || fail "records: missing '$line'" "$work/out"
done

if "$probe" debug "$work/sum.c" --platform RCX --port "$port" --polls 0 > /dev/null 2>&1; then
    echo "a count of 0 polls was taken"; exit 1
fi
echo "probe debug: ok"
