/* Replaces b with half the difference until it is not positive; (900, 400) takes four passes,
   giving 4087. */
short f(short a, short b) { short t; short n = 0; while (b > 0) { t = a - b; a = b; b = t / 2; n++; } return n * 1000 + a; }
short r;
task main() { r = f(900, 400); }
