/* Applies bitwise, shift and step operators to short parameters; r[13] stores h last, still 77
   because each call changes a copy. */
short r[14];
short h = 77;
short fg(short p) { p &= 5; return p; }
short fh(short p) { p |= 5; return p; }
short fi(short p) { p ^= 5; return p; }
short fj(short p) { p <<= 2; return p; }
short fk(short p) { p >>= 2; return p; }
short fl(short p) { p++; return p; }
short fm(short p) { --p; return p; }
task main() {
  r[6] = fg(h); r[7] = fh(h); r[8] = fi(h); r[9] = fj(h); r[10] = fk(h); r[11] = fl(h); r[12] = fm(h); r[13] = h;
}
