/* Applies bitwise, shift and step operators to unsigned byte parameters; 200 << 1 is 400, stored
   as 144 before it widens on return. */
short r[12]; unsigned byte h = 200;
short fh(unsigned byte p) { p |= 0x0F; return p; }
short fi(unsigned byte p) { p ^= 0xFF; return p; }
short fj(unsigned byte p) { p <<= 1; return p; }
short fk(unsigned byte p) { p >>= 3; return p; }
short fl(unsigned byte p) { p++; return p; }
short fm(unsigned byte p) { --p; return p; }
task main() {
  r[6] = fh(h); r[7] = fi(h); r[8] = fj(h); r[9] = fk(h); r[10] = fl(h); r[11] = fm(h);
}
