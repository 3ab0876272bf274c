/* Applies twelve compound operators through inline functions whose parameter is a private byte
   copy, so each call starts from -77. */
byte r[12]; byte h = -77;
inline byte fb(byte p) { p += 100; return p; }
inline byte fc(byte p) { p -= 100; return p; }
/* -77 * 3 = -231 wraps to 25. */
inline byte fd(byte p) { p *= 3; return p; }
inline byte fe(byte p) { p /= 5; return p; }
inline byte ff(byte p) { p %= 5; return p; }
inline byte fg(byte p) { p &= 0x3C; return p; }
inline byte fh(byte p) { p |= 3; return p; }
inline byte fi(byte p) { p ^= 0x55; return p; }
/* 0xB3 shifts to 0x166 and keeps 0x66, which is 102. */
inline byte fj(byte p) { p <<= 1; return p; }
inline byte fk(byte p) { p >>= 2; return p; }
inline byte fl(byte p) { p++; return p; }
inline byte fm(byte p) { p--; return p; }
task main() {
  r[0] = fb(h); r[1] = fc(h); r[2] = fd(h); r[3] = fe(h); r[4] = ff(h); r[5] = fg(h);
  r[6] = fh(h); r[7] = fi(h); r[8] = fj(h); r[9] = fk(h); r[10] = fl(h); r[11] = fm(h);
}
