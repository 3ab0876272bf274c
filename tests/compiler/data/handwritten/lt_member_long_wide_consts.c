/* Reaches long members through short index members and combines them with constants beyond short
   range. */
typedef struct { short s; long l; byte b; } S;
S a[3]; short i = 1; short r; short q; long t; long u;
task main() { a[1].l = 100000; a[2].l = -70000; a[0].s = 2; a[1].s = 1;
  r = a[a[i].s].l == 100000 && a[a[0].s].l < -65536;
  q = a[a[0].s].l != -70000 || a[a[1].s + 1].l > 65535;
  t = a[a[i].s].l > 99999 ? a[a[0].s].l - 100000 : 131072;
  u = a[a[i].s].l % 65537 + a[a[0].s].l / -65536;
  /* The first update gives 165536, so the second subtracts 70000 rather than 1. */
  a[a[i].s].l += 65536; a[a[0].s].l -= a[a[i].s].l > 165535 ? 70000 : 1; }
