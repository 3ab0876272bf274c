/* Applies compound operators to byte parameters, which wrap: -77 - 100 gives 79 and -77 * 3 gives
   25. */
byte r[12]; byte h = -77;
byte fb(byte p) { p += 100; return p; }
byte fc(byte p) { p -= 100; return p; }
byte fd(byte p) { p *= 3; return p; }
byte fe(byte p) { p /= 5; return p; }
byte ff(byte p) { p %= 5; return p; }
byte fg(byte p) { p &= 0x3C; return p; }
task main() {
  r[0] = fb(h); r[1] = fc(h); r[2] = fd(h); r[3] = fe(h); r[4] = ff(h); r[5] = fg(h);
}
