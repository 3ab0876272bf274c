/* Indexes with a long and mixes elements with constants too wide for a short: c1 is 1, r[0] is
   -32769. */
long i; short a[2] = {5, 0}; short c1; long r[2];
task main() { c1 = (100000 + a[i & 1]) > 0; r[i & 1] = -32769 | a[i & 1]; }
