/* Runs thirteen short operators as inline functions on one global; r[13] records h afterwards,
   which must still be 77. */
short r[14];
inline short fa(short p) { p = 5; return p; }
inline short fb(short p) { p += 5; return p; }
inline short fc(short p) { p -= 5; return p; }
inline short fd(short p) { p *= 5; return p; }
inline short fe(short p) { p /= 5; return p; }
inline short ff(short p) { p %= 5; return p; }
/* 77 is 1001101 in binary, so masking with 5 leaves 5. */
inline short fg(short p) { p &= 5; return p; }
inline short fh(short p) { p |= 5; return p; }
inline short fi(short p) { p ^= 5; return p; }
inline short fj(short p) { p <<= 2; return p; }
/* The shift drops the low two bits, giving 19. */
inline short fk(short p) { p >>= 2; return p; }
inline short fl(short p) { p++; return p; }
inline short fm(short p) { --p; return p; }
short h = 77;
task main() {
  r[0] = fa(h); r[1] = fb(h); r[2] = fc(h); r[3] = fd(h); r[4] = fe(h); r[5] = ff(h); r[6] = fg(h);
  r[7] = fh(h); r[8] = fi(h); r[9] = fj(h); r[10] = fk(h); r[11] = fl(h); r[12] = fm(h); r[13] = h;
}
