/* Long operators on typedef operands: r1 is -300000, r2 -33333, r3 5 + 6250. */
typedef long Dist;
Dist d1 = 100000, d2 = -3; Dist r1, r2, r3;
task main() { r1 = d1 * d2; r2 = d1 / d2; r3 = d1 % 7 + (d1 >> 4); }
