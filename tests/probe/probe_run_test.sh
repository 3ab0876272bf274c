#!/bin/bash
# veltra-probe run from outside: a program compiled, run in the simulated robot's interpreter and
# its globals printed, on every platform; the exit status of a program that does not end, of one
# that stops on a fault and of one that does not compile.
#   probe_run_test.sh PATH-TO-VELTRA-PROBE
set -u
PROBE=$(realpath "$1")
FAILS=0
ROOT=$(mktemp -d /tmp/veltra-probe-run-XXXXXX)
trap 'rm -rf "$ROOT"' EXIT
export XDG_CONFIG_HOME=$ROOT/config
mkdir -p "$ROOT/folder" "$XDG_CONFIG_HOME"
printf '[Settings]\nLastInstalledIDEVersion=798\n[Compiler]\nIncludeSystemDefinitions=0\n' > "$ROOT/folder/VELTRA.ini"
cd "$ROOT" || exit 2

fail() { echo "FAIL: $CASE: $*"; FAILS=$((FAILS + 1)); }

cat > values.c <<'PROGRAM'
int x;
long l = 70000;
int a[3];
char c[2];
typedef struct
{
  int p;
  long q;
} T;
T t;
typedef struct
{
  short x;
  long y;
  byte z[2];
} P;
P q[2];
task main()
{
  int i;
  for (i = 0; i < 3; i++)
    a[i] = i * 10 - 5;
  c[1] = -3;
  t.q = l * 2;
  x = a[2] + c[1];
  q[1].y = 5;
  q[1].z[1] = -7;
  q[0].x = q[1].y + 1;
}
PROGRAM
cat > expected.txt <<'LINES'
x = 12
l = 70000
a[0] = -5
a[1] = 5
a[2] = 15
c[0] = 0
c[1] = -3
t.p = 0
t.q = 140000
q[0].x = 6
q[0].y = 0
q[0].z[0] = 0
q[0].z[1] = 0
q[1].x = 0
q[1].y = 5
q[1].z[0] = 0
q[1].z[1] = -7
LINES
# Every string instruction: copies, numbers of each type as text, both concatenations, a text
# cut at 19 characters.
cat > strings.c <<'PROGRAM'
string s1 = "abc";
string s2;
string s3;
string s4 = "0123456789";
short n = -12;
long l = -100000;
byte b = 65;
unsigned byte u = 200;
float f = 2.5;
task main()
{
  s2 = s1;
  s2 += "de";
  s3 = n;
  s2 += s3;
  s2 += b;
  s1 = l;
  s3 = u;
  s4 += s4;
  f = f * 2;
  s1 += s3;
  s3 = f;
}
PROGRAM
cat > strings.txt <<'LINES'
s1 = "-100000200"
s2 = "abcde-12A"
s3 = "5.000000"
s4 = "0123456789012345678"
n = -12
l = -100000
b = 65
u = 200
f = 5
LINES
printf 'int n;\ntask main()\n{\n  while (1)\n    n++;\n}\n' > forever.c
printf 'int a[2];\nint i = 5;\ntask main()\n{\n  a[i] = 1;\n}\n' > outside.c
printf 'task main()\n{\n  x = ;\n}\n' > broken.c

# run_case NAME FILE PLATFORM STATUS [ARGUMENTS...]: the output in $ROOT/NAME.out
run_case() {
    CASE=$1
    local status
    "$PROBE" run "$2" --platform "$3" --program-folder "$ROOT/folder" "${@:5}" > "$ROOT/$CASE.out" 2> "$ROOT/$CASE.err"
    status=$?
    [ "$status" = "$4" ] || fail "exit status $status, expected $4: $(cat "$ROOT/$CASE.err")"
}

for platform in RCX NXT TETRIX; do
    run_case "values-$platform" values.c "$platform" 0
    diff -u expected.txt "$ROOT/values-$platform.out" > "$ROOT/diff" || fail "globals differ: $(cat "$ROOT/diff")"
done
for platform in NXT TETRIX; do
    run_case "strings-$platform" strings.c "$platform" 0
    diff -u strings.txt "$ROOT/strings-$platform.out" > "$ROOT/diff" || fail "strings differ: $(cat "$ROOT/diff")"
done
run_case forever forever.c NXT 3 --steps 500
grep -q "still running after 500 instructions" "$ROOT/forever.err" || fail "no word of the budget"
grep -q "^n = " "$ROOT/forever.out" || fail "no globals after the budget ran out"
run_case outside outside.c NXT 4
grep -q "array index 5 out of bounds" "$ROOT/outside.err" || fail "no fault text: $(cat "$ROOT/outside.err")"
run_case broken broken.c NXT 1
grep -q ": Error: " "$ROOT/broken.out" || fail "no error message: $(cat "$ROOT/broken.out")"
run_case usage values.c MARS 2

[ "$FAILS" = 0 ] && echo "probe run: all cases passed"
exit $((FAILS > 0))
