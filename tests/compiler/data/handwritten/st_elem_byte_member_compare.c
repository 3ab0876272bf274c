/* Compares byte members of computed elements with other bytes by value; 253 must read as unsigned
   for r7 to be 1, while r6 is 0. */
typedef struct { short x; byte z; unsigned byte w[2]; } R;
R sa[2];
short i; byte g1 = 84; unsigned byte u1 = 84;
short r1; short r2; short r3; short r4; short r5; short r6; short r7; short r8;
/* With p = 30000, sa[0].z is 0, so the inner choice is 84 and the result is 1000. */
short f(short p) { short l = -32768; l = ((1000 <= ((g1 > sa[(l & 1)].z) ? g1 : p)) ? l : 1000); return l; }
task main() {
  sa[0].w[0] = 255; sa[1].z = -3; sa[1].w[0] = 253;
  r1 = g1 > sa[(i & 1)].z;
  r2 = sa[(i & 1)].z < g1;
  if (sa[(i & 1)].z < g1) r3 = 1;
  r4 = g1 == sa[(i & 1)].z;
  r5 = sa[((i + 1) & 1)].z < sa[(i & 1)].z;
  r6 = u1 > sa[(i & 1)].w[0];
  r7 = sa[((i + 1) & 1)].w[0] > sa[(i & 1)].z;
  r8 = f(30000);
}
