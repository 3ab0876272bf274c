/* Takes the remainder before testing b, so b must start nonzero; 1071 and 462 give 21. */
short f(short a, short b) { short t; do { t = b; b = a % b; a = t; } while (b != 0); return a; }
short r;
task main() { r = f(1071, 462); }
