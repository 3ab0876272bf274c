/* Applies twelve compound operators through inline functions with long parameters; each changes
   its own copy, so h feeds every call unchanged. */
long r[12]; long h = 123456;
inline long fb(long p) { p += 100000; return p; }
inline long fc(long p) { p -= 200000; return p; }
inline long fd(long p) { p *= 30; return p; }
/* 123456 / 7 drops the fraction and leaves 17636. */
inline long fe(long p) { p /= 7; return p; }
inline long ff(long p) { p %= 1000; return p; }
inline long fg(long p) { p &= 0xF0F0F; return p; }
inline long fh(long p) { p |= 0x10000; return p; }
inline long fi(long p) { p ^= 0x7FFF; return p; }
/* Shifting by 5 multiplies by 32, giving 3950592. */
inline long fj(long p) { p <<= 5; return p; }
inline long fk(long p) { p >>= 3; return p; }
inline long fl(long p) { p++; return p; }
inline long fm(long p) { p--; return p; }
task main() {
  r[0] = fb(h); r[1] = fc(h); r[2] = fd(h); r[3] = fe(h); r[4] = ff(h); r[5] = fg(h);
  r[6] = fh(h); r[7] = fi(h); r[8] = fj(h); r[9] = fk(h); r[10] = fl(h); r[11] = fm(h);
}
