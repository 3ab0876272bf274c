/* Indexes with a long variable; r1 is 30 + 20 and r2 is 3000000. */
long i = 2; short a[4] = {10, 20, 30, 40}; short r1; long r2;
task main() { r1 = a[i] + a[i - 1]; a[i + 1] = 99; r2 = a[i & 3] * 100000; }
