/* Casts between signed and unsigned bytes, directly and through typedefs, storing results in wider
   variables where the sign shows. */
typedef unsigned byte TU;
typedef TU TU2;
typedef byte TB;
byte b = -56; unsigned byte u = 200; short g1 = 4096; short h = 255;
short r1; short r2; short r3; short r4; long r5; long r6; short r7; short r8;
short r9; short r10; long r11; short r12; short r13; short r14;
task main() {
  r1 = (unsigned byte) b; r2 = (byte) u; r3 = (unsigned byte) b + 1; r4 = (byte) u + 1;
  r5 = (unsigned byte) b; r6 = (byte) u; r7 = ((unsigned byte) b) > 0; r8 = (unsigned byte) (b + 0);
  /* 4096 - 300 = 3796 keeps its low byte, 212; the decrement makes h 254, so r11 is 259. */
  r9 = (TU) (g1 + (-300)); r10 = (TU2) b; r11 = 5; r11 += (TU2) (--h); r12 = (TB) u;
  r13 = (unsigned byte) (g1 + 255); r14 = (TU) (u + 1);
}
