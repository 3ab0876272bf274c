/* Uses leading byte members as operands, indexes, conditions and compound targets, mixing signed
   -5 with unsigned 250. */
typedef struct { byte b; byte c; short s; } S;
typedef struct { unsigned byte u; byte b; short s; long l; } L;
S a[3]; L m[2]; short v[8] = {0, 10, 20, 30, 40, 50, 60, 70}; short j = 2; short i = 1; short s; short t; long x; short w; short q; float f;
task main() { a[2].b = -5; a[2].c = 3; a[2].s = 1000; m[1].u = 250; m[1].b = -2; m[1].s = 7; m[1].l = 100000;
  s = 100; s += a[j].b; s -= m[i].u; t = a[j].b * 3 + m[i].u / 7; x = 70000; x -= a[j].b; x += m[i].u;
  /* The indexes are 3, 5 and 5, so w is 30 + 50 + 50. */
  w = v[a[j].c] + v[m[i].u - 245] + v[-a[j].b]; v[a[j].c]++; q = (a[j].b < 0) + (m[i].u > 200) * 2 + (a[j].b == -5) * 4; f = m[i].u; f += a[j].b;
  /* u falls to 245, then -5 - 245 = -250 wraps to 6 in the signed byte. */
  m[i].u += a[j].b; a[j].b -= m[i].u; }
