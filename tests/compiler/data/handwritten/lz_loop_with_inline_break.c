/* Finds the first multiple of 17 from 100 on; r counts two misses before found is 102. */
short r; short found;
inline short isdiv(short a, short b) { return a % b == 0; }
task main() { short n; for (n = 100; n < 200; n++) { if (isdiv(n, 17)) { found = n; break; } r++; } }
