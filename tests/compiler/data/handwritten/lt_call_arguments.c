/* Passes nested long elements to ordinary and inline calls; r is 100000 + 100000 + 70000 = 270000. */
long a[4] = {2, 100000, -70000, 1}; short i = 1; long r; long q; long t;
long add3(long x, long y, long z) { return x + y - z; }
inline long mul2(long x, long y) { return x * 2 + y; }
task main() { r = add3(a[a[3]], 100000, a[a[0]]); q = mul2(a[a[3]] + 70000, a[a[0]] - 100000); t = add3(a[a[3]] > 65536 ? 1 : 2, a[a[0] - 1] * 3, -65537); }
