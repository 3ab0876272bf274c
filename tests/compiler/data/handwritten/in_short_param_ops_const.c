/* Passes the constant 77 to thirteen inline functions that modify their parameter, so each call
   needs writable storage of its own. */
short r[13];
inline short fa(short p) { p = 5; return p; }
inline short fb(short p) { p += 5; return p; }
inline short fc(short p) { p -= 5; return p; }
inline short fd(short p) { p *= 5; return p; }
inline short fe(short p) { p /= 5; return p; }
/* 77 is 15 * 5 + 2, so this returns 2. */
inline short ff(short p) { p %= 5; return p; }
inline short fg(short p) { p &= 5; return p; }
inline short fh(short p) { p |= 5; return p; }
/* Both bits of 5 are set in 77, so they clear and leave 72. */
inline short fi(short p) { p ^= 5; return p; }
inline short fj(short p) { p <<= 2; return p; }
inline short fk(short p) { p >>= 2; return p; }
inline short fl(short p) { p--; return p; }
inline short fm(short p) { ++p; return p; }
task main() {
  r[0] = fa(77); r[1] = fb(77); r[2] = fc(77); r[3] = fd(77); r[4] = fe(77); r[5] = ff(77); r[6] = fg(77);
  r[7] = fh(77); r[8] = fi(77); r[9] = fj(77); r[10] = fk(77); r[11] = fl(77); r[12] = fm(77);
}
