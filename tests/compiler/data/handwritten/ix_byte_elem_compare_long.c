/* Compares a long with a signed byte: -1 & 3 selects element 3, so 3 < 55 holds. */
short g0 = 1; long p1 = -2; byte a1[4] = {-7, 20, -100, 55}; long a2[4] = {100000, -3, 70000, 9}; short g3;
task main() { g3 = ((p1 ^ a2[g0 & 3]) < a1[(p1 + 1) & 3]); }
