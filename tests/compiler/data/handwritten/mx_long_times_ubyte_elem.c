/* Multiplies by an unsigned byte element less one; 0 - 1 must stay -1, giving r = 32769. */
long g0 = -32769; unsigned byte a0[4]; long i; long r;
long f2(long p) { return p; }
task main() { r = f2(g0 * (a0[i & 0] - 1)); }
