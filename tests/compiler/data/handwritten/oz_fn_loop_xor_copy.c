/* Swaps through xor; three passes bring (5, 3) back to its start, giving 503. */
short f(short a, short b) { short t; short k; for (k = 0; k < 3; k++) { t = b; b = a ^ b; a = t; } return a * 100 + b; }
short r;
task main() { r = f(5, 3); }
