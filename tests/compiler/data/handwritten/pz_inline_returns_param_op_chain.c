/* Wraps a from -128 to 127 before adding -32768 and -50001, giving r = -82642. */
long r;
inline long f(byte a, short b, long c) { a -= 1; b <<= 1; c >>= 1; return a + b + c; }
task main() { r = f(-128, -16384, -100001); }
