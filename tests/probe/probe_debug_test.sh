#!/usr/bin/env bash
# veltra-probe debug against veltra-rcx-sim on a pseudo-terminal and against the simulated NXT
# brick: the program is downloaded, started and polled by the debugger, and the globals it
# computed are printed; a program that faults, a robot whose replies to the globals read are
# garbled, one that falls silent and a noisy line end with what the probe could tell and the exit
# status that says so; a bad count of polls is refused.
set -euo pipefail
probe="$1"
sim="$2"
work="$(mktemp -d)"
trap 'exec 3>&- 4>&-; wait 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/in"
"$sim" < "$work/in" > "$work/port" &
exec 3> "$work/in"
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(head -1 "$work/port")"
[ -n "$port" ] || { echo "the simulated robot gave no port"; exit 1; }

fail() { echo "$1"; cat "$2"; exit 1; }

# A robot of its own for one case, with the faults its options name: its port in $robot_port until
# stop_robot. The runs against it are bounded, so that a probe that hangs fails the case.
start_robot() {
    rm -f "$work/in2" "$work/port2"
    mkfifo "$work/in2"
    "$sim" "$@" < "$work/in2" > "$work/port2" &
    robot_pid=$!
    exec 4> "$work/in2"
    for _ in $(seq 100); do [ -s "$work/port2" ] && break; sleep 0.05; done
    robot_port="$(head -1 "$work/port2")"
    [ -n "$robot_port" ] || { echo "the simulated robot ($*) gave no port"; exit 1; }
}
stop_robot() {
    exec 4>&-
    wait "$robot_pid" || true
}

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

# A program that faults: the run to the end stops at the exception the robot reports, shows the
# globals the interpreter run shows, and ends with the interpreter run's exit status for a fault.
cat > "$work/fault.c" <<'PROGRAM'
int a[3];
int i;
int b;
task main()
{
  b = 1;
  for (i = 0; i < 10; i++)
    a[i] = i;
  b = 2;
}
PROGRAM
for robot in "RCX --port $port" "NXT --transport sim"; do
    platform="${robot%% *}"
    status=0
    "$probe" run "$work/fault.c" --platform "$platform" > "$work/run" 2> /dev/null || status=$?
    [ "$status" -eq 4 ] || fail "$platform: the run of the faulting program ended with $status" "$work/run"
    status=0
    # shellcheck disable=SC2086
    timeout 300 "$probe" debug "$work/fault.c" --platform $robot --until-end --polls 1 > "$work/out" || status=$?
    [ "$status" -eq 4 ] || fail "$platform: the debug run of the faulting program ended with $status" "$work/out"
    grep -q "^message: Byte Code Interpreter Exception" "$work/out" || fail "$platform: no exception shown" "$work/out"
    grep -qx "result: exception" "$work/out" || fail "$platform: no exception result" "$work/out"
    while IFS= read -r line; do
        grep -qxF "$line" "$work/out" || fail "$platform, faulted: the debugger does not show '$line'" "$work/out"
    done < "$work/run"
done

# A fault in a task main started: the interpreter run and the robot name one place, the instruction
# that faulted (the robot's "Error at PC"), not the one after it.
cat > "$work/fault_task.c" <<'PROGRAM'
int a[3];
int n;
int idx;
task worker()
{
  idx = 7;
  a[idx] = 5;
}
task main()
{
  StartTask(worker);
  while (true)
    n = n + 1;
}
PROGRAM
for robot in "RCX --port $port" "NXT --transport sim"; do
    platform="${robot%% *}"
    status=0
    "$probe" run "$work/fault_task.c" --platform "$platform" > /dev/null 2> "$work/run.err" || status=$?
    [ "$status" -eq 4 ] || fail "$platform: the run of the faulting task ended with $status" "$work/run.err"
    ran="$(sed -nE 's/^task 1: array index 7 out of bounds 0\.\.2 at ([0-9]+)$/\1/p' "$work/run.err")"
    [ -n "$ran" ] || fail "$platform: no place in the run's fault" "$work/run.err"
    status=0
    # shellcheck disable=SC2086
    timeout 300 "$probe" debug "$work/fault_task.c" --platform $robot --until-end --polls 1 > "$work/out" || status=$?
    [ "$status" -eq 4 ] || fail "$platform: the debug run of the faulting task ended with $status" "$work/out"
    shown="$(sed -nE 's/.*Error at PC: Task: worker\+0x([0-9A-Fa-f]{4}) .*/\1/p' "$work/out")"
    [ -n "$shown" ] || fail "$platform: no place in the robot's exception" "$work/out"
    [ "$((16#$shown))" -eq "$ran" ] ||
        fail "$platform: the run names $ran, the robot worker+0x$shown" "$work/out"
done

# Robots with faults, each a case: the sim's options, the probe's arguments after the file and the
# platform, the exit status, then the lines the output must have (patterns for grep -x). None of
# them shows a global's value.
robot_case() {
    local name="$1" faults="$2" arguments="$3" expected="$4"
    shift 4
    # shellcheck disable=SC2086
    start_robot $faults
    local status=0
    # shellcheck disable=SC2086
    timeout 300 "$probe" debug $arguments --platform RCX --port "$robot_port" > "$work/out" 2>&1 || status=$?
    stop_robot
    [ "$status" -eq "$expected" ] || fail "$name: the debug run ended with $status" "$work/out"
    for line in "$@"; do
        grep -qx "$line" "$work/out" || fail "$name: missing '$line'" "$work/out"
    done
    ! grep -q "^n[A-Z][a-z]* = " "$work/out" || fail "$name: a value shown" "$work/out"
}
# Every reply to the globals read garbled, or all after the first (read before the start, so that
# the values it brought are stale): the globals that no read after the program's end brought are
# named, and the run fails.
robot_case "garbled globals" "--garble-replies-to D4" "$work/ends.c --until-end --polls 1" 1 \
    "message: globals not read: nSum, nCount, nProduct.*" "result: failed"
robot_case "stale globals" "--garble-replies-to D4:2" "$work/ends.c --until-end --polls 1" 1 \
    "message: globals not read: nSum, nCount, nProduct.*" "result: failed"
# A robot that falls silent at the debugger's first status read: the probe gives up after the
# failures it was given, and says so.
robot_case "silent robot" "--silent-from 01" "$work/sum.c --max-failures 3" 1 \
    "message: the robot stopped answering: 3 requests in a row failed" "result: failed"
# The debugger window that closes itself because its connect failed (the robot falls silent once
# the download's window has gone, at the debugger's first message) is deleted by its own step: the
# probe tells what it kept of the window (no status line here) and fails.
robot_case "debugger connect failed" "--silent-from 15:3" "$work/ends.c --polls 1" 1 \
    "message: the robot did not answer" "result: failed"

# A noisy line (a seed on which the debugger's connect fails): whatever gets through is true, and a
# run that could not read everything fails.
start_robot --lose-one-in 40 --seed 9
status=0
timeout 300 "$probe" debug "$work/ends.c" --platform RCX --port "$robot_port" --until-end --polls 1 \
    --max-failures 10 > "$work/out" 2>&1 || status=$?
stop_robot
! grep -q AddressSanitizer "$work/out" || fail "noisy line: a memory fault" "$work/out"
case "$status" in
0) for line in "nSum = 55" "nCount = 11" "nProduct = 117" "result: done"; do
       grep -qx "$line" "$work/out" || fail "noisy line: missing '$line'" "$work/out"
   done ;;
1) grep -qx "result: failed" "$work/out" || fail "noisy line: no failed result" "$work/out"
   if grep "^n[A-Z][a-z]* = " "$work/out" | grep -vqxE "nSum = 55|nCount = 11|nProduct = 117"; then
       fail "noisy line: a wrong value shown" "$work/out"
   fi ;;
*) fail "noisy line: the debug run ended with $status" "$work/out" ;;
esac

if "$probe" debug "$work/sum.c" --platform RCX --port "$port" --polls 0 > /dev/null 2>&1; then
    echo "a count of 0 polls was taken"; exit 1
fi
if "$probe" debug "$work/sum.c" --platform RCX --port "$port" --max-failures 0 > /dev/null 2>&1; then
    echo "a count of 0 failures was taken"; exit 1
fi
echo "probe debug: ok"
