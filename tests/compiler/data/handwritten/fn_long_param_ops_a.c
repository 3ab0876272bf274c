/* Applies compound operators to long parameters, each starting from the same h; division truncates
   to -17636 and the remainder is -456. */
long r[12]; long h = -123456;
long fb(long p) { p += 100000; return p; }
long fc(long p) { p -= 200000; return p; }
long fd(long p) { p *= 30; return p; }
long fe(long p) { p /= 7; return p; }
long ff(long p) { p %= 1000; return p; }
long fg(long p) { p &= 0xF0F0F; return p; }
task main() {
  r[0] = fb(h); r[1] = fc(h); r[2] = fd(h); r[3] = fe(h); r[4] = ff(h); r[5] = fg(h);
}
