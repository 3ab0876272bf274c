/* Compares members across widths by value: -1 < 255 holds, as does 255 == 255, so each result is
   1. */
typedef struct { byte b; unsigned byte u; short s; long l; } R;
R r; short c1, c2, c3, c4;
task main() {
  r.b = -1; r.u = 255; r.s = 255; r.l = -1;
  c1 = r.b < r.u; c2 = r.u == r.s; c3 = r.l == r.b; c4 = (r.u > 200) && (r.b < 0);
}
