/* Negates only negative inputs; -32767 gives 32767, the largest value a short can hold. */
inline long labs2(long v) { if (v < 0) v = -v; return v; }
inline short sabs(short v) { return v < 0 ? -v : v; }
long r1; short r2, r3;
task main() { r1 = labs2(-100000); r2 = sabs(-32767); r3 = sabs(5); }
