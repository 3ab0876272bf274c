/* Switches on long elements with case values beyond 16 bits; 65536 must not match case 0 although
   its low half is zero, so s is 2. */
long a[4] = {0, 100000, 2, 65536}; short i = 5; short r; short q; short s;
task main() {
  switch (a[i & 3]) { case 2: r = 22; break; case 100000: r = 11; break; case 70000: r = 7; break; default: r = 5; }
  switch (a[(i + 1) & 3]) { case 2: q = 22; break; case 0: q = 11; break; }
  switch (a[(i + 2) & 3]) { case 0: s = 1; break; case 1: s = 3; break; default: s = 2; }
}
