/* Updates byte and long parameters from each other: b becomes 100002, then -400008. */
long r;
long f(byte a, long b) { a += 1; b -= a; a *= 2; b *= a; return b; }
task main() { r = f(-3, 100000); }
