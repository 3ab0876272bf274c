/* Changes parameter copies of four types while the caller's globals keep their values; in f4, 250
   becomes 249, then 49. */
short h = 7; long L = 70000; byte b = -3; unsigned byte u = 250;
short r1; long r2; byte r3; short r4;
inline short f1(short p) { p ^= 5; p <<= 1; return p; }
inline long f2(long p) { p >>= 2; p |= 1; return p; }
inline byte f3(byte p) { p *= -1; return p; }
inline short f4(unsigned byte p) { p -= 1; p %= 100; return p; }
task main() { r1 = f1(h); r2 = f2(L); r3 = f3(b); r4 = f4(u); }
