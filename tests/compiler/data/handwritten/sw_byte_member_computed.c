/* Switches on byte members reached through a long array's values; a[1] picks sa[1], where z is -2,
   and a[2] picks sa[0]. */
typedef struct { byte z; long y; unsigned byte u; short x; } R;
R sa[2]; long a[4] = {0, 1, 0, 1}; short i = 5; short r1; short r2; short r3;
task main() {
  sa[a[i & 3] & 1].z = -2;
  sa[a[i & 3] & 1].u = 200;
  switch (sa[a[i & 3] & 1].z) { case -2: r1 = 1; break; case 1: r1 = 2; break; default: r1 = 3; }
  switch (sa[a[(i + 1) & 3] & 1].z) { case 0: r2 = 4; break; case -2: r2 = 5; break; }
  /* u reads as unsigned 200, so case -56 does not match and r3 is 6. */
  switch (sa[a[i & 3] & 1].u) { case 200: r3 = 6; break; case -56: r3 = 7; break; default: r3 = 8; }
}
