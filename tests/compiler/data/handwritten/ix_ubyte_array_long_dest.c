/* Widens unsigned byte elements to long, giving 250000 and 250 - 1 + 200 = 449. */
unsigned byte a[4] = {200, 250, 10, 0}; long i = 1; long r1, r2;
task main() { r1 = (long)a[i] * 1000; r2 = a[i & 3] - 1 + a[i - 1]; }
