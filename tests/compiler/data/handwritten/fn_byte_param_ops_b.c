/* Applies bitwise, shift and step operators to byte parameters; 0xB3 << 1 keeps only 0x66, so r[8]
   is 102. */
byte r[12]; byte h = -77;
byte fh(byte p) { p |= 3; return p; }
byte fi(byte p) { p ^= 0x55; return p; }
byte fj(byte p) { p <<= 1; return p; }
byte fk(byte p) { p >>= 2; return p; }
byte fl(byte p) { p++; return p; }
byte fm(byte p) { p--; return p; }
task main() {
  r[6] = fh(h); r[7] = fi(h); r[8] = fj(h); r[9] = fk(h); r[10] = fl(h); r[11] = fm(h);
}
