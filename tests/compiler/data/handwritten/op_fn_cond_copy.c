/* Takes the larger argument, then caps only the copy n at 100: f(300, 9) is 100 + 300 = 400. */
short f(short a, short b) { short m = a; if (b > a) m = b; short n = m; if (n > 100) n = 100; return n + m; }
short r1, r2;
task main() { r1 = f(3, 9); r2 = f(300, 9); }
