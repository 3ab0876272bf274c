/* Masks a long into an index: 8 & 3 is 0, so r is 5 - 7 = -2. */
byte a1[4] = {-7, 20, -100, 55}; long y = 5; long r;
inline long f3() { long l5 = y; short c2 = 0; l5 += a1[((l5 + 3) & 3)]; return l5 + c2; }
task main() { r = f3(); }
