/* Counts halving and 3n + 1 steps down to 1; 27 takes 111, and n must start positive. */
short steps(long n) { short s = 0; while (n != 1) { if (n % 2 == 0) n = n / 2; else n = 3 * n + 1; s++; } return s; }
short r;
task main() { r = steps(27); }
