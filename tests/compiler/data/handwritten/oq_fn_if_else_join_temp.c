/* Sets c in either branch, then uses it after they join: 30 % 7 gives 22, 30 / 7 gives 44. */
short f(short a, short b) { short c; if (a) c = b % 7; else c = b / 7; b = c; return b * 10 + c; }
short r1, r2;
task main() { r1 = f(1, 30); r2 = f(0, 30); }
