/* Widens signed and unsigned bytes, from arrays and a struct member, inside long comparisons, sums
   and conditional arms. */
typedef struct { unsigned byte u; short x; } R;
R sa[2];
short g1 = 1; short g2 = 2; long g3 = 1; byte b3[4]; unsigned byte a3[4]; short a0[8];
long a2[4] = {1, 2, 100000, -5}; short l5 = 3; long p0 = 7; short q; short q2; short q3;
task main() {
  b3[1] = -5; a3[1] = 200; sa[1].u = 250;
  q = (b3[(g3 & 3)] < g3);
  p0 = ((g1 >= p0) ? g2 : (a3[((g3 + 4) & 3)] < g3));
  /* Element 3 receives 100000 - 5 = 99995, which a short stores as -31077. */
  a0[(l5 & 7)] += (g1 ? (a2[(g2 & 3)] + b3[(g1 & 3)]) : a2[2]);
  q2 = ((q <= a0[2]) ^ (a2[(g1 & 3)] + sa[(g1 & 1)].u));
  q3 = ((q <= a0[3]) ^ (a2[(g2 & 3)] + a3[(g1 & 3)]));
}
