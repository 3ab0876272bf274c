/* Raises x while the next square still fits in n, giving 31 and 316; negative n gives 0. */
long isq(long n) { long x = 0; while ((x + 1) * (x + 1) <= n) x++; return x; }
long r1, r2;
task main() { r1 = isq(1000); r2 = isq(99999); }
