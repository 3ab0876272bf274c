/* Swaps through a remainder three times; b + 1 keeps the divisor nonzero here, and f(50, 7) gives
   100. */
short f(short a, short b) { short i; short t; for (i = 0; i < 3; i++) { t = b; b = a % (b + 1); a = t; } return a * 100 + b; }
short r;
task main() { r = f(50, 7); }
