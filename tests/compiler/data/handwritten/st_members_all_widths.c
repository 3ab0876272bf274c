/* Adds members of four widths with their signs kept: t1 is -989 and t2 is 102718. */
typedef struct { byte b; unsigned byte u; short s; long l; } R;
R r;
short t1; long t2;
task main() {
  r.b = -5; r.u = 250; r.s = -1234; r.l = 100000;
  t1 = r.b + r.u + r.s;
  t2 = r.l - r.s * 2 + r.u;
}
