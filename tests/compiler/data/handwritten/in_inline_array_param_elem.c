/* Doubles a copy of an element; a[2] stays 3, so r is 9. */
short a[4] = {1, 2, 3, 4}; short r;
inline short dbl(short p) { p <<= 1; return p; }
task main() { r = dbl(a[2]) + a[2]; a[1] = dbl(a[1]); }
