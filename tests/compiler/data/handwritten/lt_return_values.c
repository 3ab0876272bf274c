/* Returns wide values and conditions built from nested elements; g(0) falls back to -65537, so q
   is 34463. */
long a[4] = {2, 100000, -70000, 1}; short i = 1; long r; long q; long t; short u;
long f(short k) { return a[a[k]] + 100000; }
long g(short k) { return a[a[k]] > 65536 ? a[a[k]] : -65537; }
short h(short k) { return a[a[k]] == 100000 && a[k - 1] < -65536; }
long m(short k) { if (a[a[k]] > 70000) return a[a[k] + 1] - 70000; return 1; }
task main() { r = f(3); q = g(0) + g(3); u = h(3); t = m(3); }
