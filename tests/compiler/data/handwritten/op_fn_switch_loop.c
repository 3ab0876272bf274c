/* Adds 1, 10 or 100 by k % 3; seven passes make 3 + 20 + 200 = 223. */
short f(short n) { short s = 0, k; for (k = 0; k < n; k++) { switch (k % 3) { case 0: s += 1; break; case 1: s += 10; break; default: s += 100; } } return s; }
short r;
task main() { r = f(7); }
