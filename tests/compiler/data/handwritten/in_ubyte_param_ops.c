/* Applies twelve operators to unsigned byte copies in inline functions; any wrap to 0..255 must
   happen before the short return widens the value. */
short r[12]; unsigned byte h = 200;
inline short fb(unsigned byte p) { p += 100; return p; }
/* 200 - 250 = -50 wraps to 206. */
inline short fc(unsigned byte p) { p -= 250; return p; }
/* 600 keeps its low byte, 88. */
inline short fd(unsigned byte p) { p *= 3; return p; }
inline short fe(unsigned byte p) { p /= 7; return p; }
inline short ff(unsigned byte p) { p %= 7; return p; }
inline short fg(unsigned byte p) { p &= 0xF8; return p; }
inline short fh(unsigned byte p) { p |= 0x0F; return p; }
inline short fi(unsigned byte p) { p ^= 0xFF; return p; }
/* 400 wraps to 144, not the 400 a short could hold. */
inline short fj(unsigned byte p) { p <<= 1; return p; }
inline short fk(unsigned byte p) { p >>= 3; return p; }
inline short fl(unsigned byte p) { p++; return p; }
inline short fm(unsigned byte p) { --p; return p; }
task main() {
  r[0] = fb(h); r[1] = fc(h); r[2] = fd(h); r[3] = fe(h); r[4] = ff(h); r[5] = fg(h);
  r[6] = fh(h); r[7] = fi(h); r[8] = fj(h); r[9] = fk(h); r[10] = fl(h); r[11] = fm(h);
}
