/* Chains members as indexes: a[0].b selects element 2, whose u selects element 3, so r is 1 + 3. */
typedef struct { long l; short s; byte b; unsigned byte u; } S;
S a[4]; short i = 1; short r; long m;
task main() { a[0].b = 2; a[2].u = 3; a[3].s = 1; a[1].l = 100000; a[2].l = -5;
  r = a[a[a[0].b].u].s + a[a[0].b].u; m = a[a[a[0].b].u].s + a[a[3].s].l + a[a[0].b].l; a[a[0].b].b += a[a[2].u].s; a[a[3].s].u = a[a[0].b].b - 10; }
