/* Shifts x through y into z, so the copy order matters; the last pair 7 and 15 gives 715. */
short f(short x) { short y = 0, z = 0; short i; for (i = 0; i < 4; i++) { z = y; y = x; x = x * 2 + 1; } return z * 100 + y; }
short r;
task main() { r = f(1); }
