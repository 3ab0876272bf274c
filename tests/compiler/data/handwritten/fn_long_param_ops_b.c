/* Applies bitwise, shift and step operators to long parameter copies; the shifts of -123456 give
   -3950592 and -15432. */
long r[12]; long h = -123456;
long fh(long p) { p |= 0x10000; return p; }
long fi(long p) { p ^= 0x7FFF; return p; }
long fj(long p) { p <<= 5; return p; }
long fk(long p) { p >>= 3; return p; }
long fl(long p) { p++; return p; }
long fm(long p) { p--; return p; }
task main() {
  r[6] = fh(h); r[7] = fi(h); r[8] = fj(h); r[9] = fk(h); r[10] = fl(h); r[11] = fm(h);
}
