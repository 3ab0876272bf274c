/* Negates a byte of -128 taken from calls, variables, array elements and struct members; the
   result must widen first, so a short receives 128. */
byte b = -128; long q = -128; short i;
byte a1[3] = {1, -128, 5};
typedef struct { short x; byte z; long y; byte w[2]; } S;
S s; S sa[2];
short r1; short r2; short r3; long r4; short r5; short r6; short r7; byte r8; short r9; short r10; short r11;
inline byte f0(long p) { return p; }
byte f1(long p) { return p; }
task main() {
  s.z = -128; sa[1].w[1] = -128; sa[1].z = -128;
  r1 = -f0(q); r2 = -f1(q); r3 = -b; r4 = -b; r5 = -a1[i + 1]; r6 = -s.z; r7 = -sa[(i + 1) & 1].w[1];
  /* r8 is a byte, so 128 wraps back to -128, while r11 reaches 129. */
  r8 = -b; r9 = -((byte) q); r10 = -sa[(i + 1) & 1].z; r11 = -f0(q) + 1;
}
