/* Subtracts the smaller value until both match, so inputs must be positive; results are 21 and 12. */
short f(short a, short b) { while (a != b) { if (a > b) a = a - b; else b = b - a; } return a; }
short r1, r2;
task main() { r1 = f(1071, 462); r2 = f(84, 36); }
