/* Changes unsigned byte parameters that return as shorts; wrapping precedes widening, so 300 reads
   44, -50 reads 206 and 600 reads 88. */
short r[12]; unsigned byte h = 200;
short fb(unsigned byte p) { p += 100; return p; }
short fc(unsigned byte p) { p -= 250; return p; }
short fd(unsigned byte p) { p *= 3; return p; }
short fe(unsigned byte p) { p /= 7; return p; }
short ff(unsigned byte p) { p %= 7; return p; }
short fg(unsigned byte p) { p &= 0xF8; return p; }
task main() {
  r[0] = fb(h); r[1] = fc(h); r[2] = fd(h); r[3] = fe(h); r[4] = ff(h); r[5] = fg(h);
}
