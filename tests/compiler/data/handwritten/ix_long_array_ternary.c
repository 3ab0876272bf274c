/* Selects long element 3 & 1 = 1, so g0 is 1 and r is 5 % 3 = 2. */
byte g0; long a0[2] = {0, 5}; short r;
task main() { short k = 0; long p = 3; g0 = (a0[p & 1] | k) ? 1 : 2; r = a0[p & 1] % 3; }
