/* Shifts and divides signed and unsigned byte members in place through computed indexes; -44 / 3
   truncates to -14. */
typedef struct { byte z; unsigned byte u; byte w[2]; } R;
R sa[2]; short i = 1; short a0[8]; short r1; short r2;
task main() {
  sa[1].w[0] = -44; sa[1].w[1] = -44; sa[0].w[0] = -45; sa[0].w[1] = -44; sa[0].z = -44; sa[1].u = 200;
  sa[(i & 1)].w[(i & 1) - 1] >>= 1;
  sa[(i & 1)].w[(i & 1)] /= 3;
  sa[((i + 1) & 1)].w[(i & 1) - 1] %= 7;
  sa[((i + 1) & 1)].w[(i & 1)] = sa[((i + 1) & 1)].w[(i & 1)] >> 2;
  /* a0 holds only zeros, so the index is 0 and z goes from -44 to -11. */
  sa[((a0[(i & 7)] + 2) & 1)].z >>= 2;
  sa[(i & 1)].u >>= 3;
  r1 = sa[(i & 1)].w[(i & 1) - 1] / 2;
  r2 = sa[((i + 1) & 1)].z % 5;
}
