/* Applies assignment and arithmetic operators to short parameters; 77 yields 5, 82, 72, 385, 15
   and 2 in order. */
short r[14];
short h = 77;
short fa(short p) { p = 5; return p; }
short fb(short p) { p += 5; return p; }
short fc(short p) { p -= 5; return p; }
short fd(short p) { p *= 5; return p; }
short fe(short p) { p /= 5; return p; }
short ff(short p) { p %= 5; return p; }
task main() {
  r[0] = fa(h); r[1] = fb(h); r[2] = fc(h); r[3] = fd(h); r[4] = fe(h); r[5] = ff(h);
}
