/* Replaces b only when a > 5, then copies it to a; the calls return 4 and 60. */
short f(short a, short b) { short t; if (a > 5) { t = b % a; b = t; } a = b; return a + b; }
short r1, r2;
task main() { r1 = f(7, 30); r2 = f(1, 30); }
