/* Fills four structs, then sums the products of their members: 0 + 27 + 48 + 63 = 138. */
typedef struct { short x; short y; } P;
P pts[4];
short i; long sum;
task main() {
  for (i = 0; i < 4; i++) { pts[i].x = i * 3; pts[i].y = 10 - i; }
  for (i = 0; i < 4; i++) sum += pts[i].x * pts[i].y;
}
