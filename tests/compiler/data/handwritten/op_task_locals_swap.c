/* Runs Euclid's algorithm on task locals, counting passes in n: r1 is 21 after r2 = 3 passes. */
short r1, r2;
task main() { short a = 1071, b = 462, t, n = 0; while (b != 0) { t = b; b = a % b; a = t; n++; } r1 = a; r2 = n; }
