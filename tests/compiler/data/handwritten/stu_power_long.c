/* Multiplies by b once per count of e, so e <= 0 gives 1; results are 59049 and -16807. */
long pw(long b, short e) { long r = 1; while (e > 0) { r *= b; e--; } return r; }
long r1, r2;
task main() { r1 = pw(3, 10); r2 = pw(-7, 5); }
