/* Copies the parameters to locals before Euclid's loop, so x and y stay unchanged; r is 21. */
short f(short x, short y) { short a = x, b = y, t; while (b != 0) { t = b; b = a % b; a = t; } return a; }
short r;
task main() { r = f(1071, 462); }
