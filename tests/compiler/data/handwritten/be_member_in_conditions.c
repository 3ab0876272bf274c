/* Tests members in if, ternary, while and switch; seven loop passes lift b from -2 to 5, so t ends
   at 2101. */
typedef struct { long l; short s; byte b; } S;
S a[3]; short i = 1; short r; short q; short t;
task main() { a[i].b = -2; a[i].s = 300; a[i].l = 100000;
  if (a[i].b < 0) r = 1; else r = 2;
  q = (a[i].s > 200 && a[i].b == -2) ? a[i].b : a[i].s;
  while (a[i].b < 5) { a[i].b++; t += a[i].s; }
  switch (a[i].b) { case 5: t += 1; break; default: t = 0; } }
