/* Negates and complements bytes from calls, variables and elements, each of which must widen
   before the operator applies. */
long g5 = -1; short g6 = 200; unsigned byte u = 255; unsigned byte a3[2] = {200, 1}; short i;
short r1; short r2; short r3; short r4; short r5; short r6; short r7; short r8; short r9; long r10; short r11; short r12; short r13;
inline unsigned byte f3() { return g5; }
unsigned byte f2() { return g5; }
inline byte f4() { return g6; }
short f1() { return (~f3()); }
task main() {
  /* f3 narrows -1 to 255, so ~ gives -256 rather than 0; f4 narrows 200 to -56, so ~ gives 55. */
  r1 = ~f3(); r2 = -f3(); r3 = f3() + 0; r4 = f3() >> 1; r5 = ~f2(); r6 = -f2(); r7 = ~f4();
  r8 = (~f3()) + 1; r9 = f1(); r10 = -f3(); r11 = -u; r12 = ~a3[i]; r13 = -a3[(i + 1) & 1];
}
