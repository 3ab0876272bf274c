/* Advances a Fibonacci pair until b reaches 1000; from (1, 2) it stops at b = 1597 and returns
   987. */
short f(short a, short b) { short t; while (b < 1000) { t = b; b = a + b; a = t; } return a; }
short r;
task main() { r = f(1, 2); }
