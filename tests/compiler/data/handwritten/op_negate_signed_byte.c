/* Negates -128 held in a byte from many sources and uses it in casts, comparisons, arithmetic and
   returns; it counts as 128 unless put back into a signed byte. */
typedef byte TB; typedef short TS;
typedef struct { short x; byte b; long y; } S;
byte g1 = -128; TB t1 = -128; short h = 384; long L = 128; short i;
byte a1[4] = {-128, 5, -128, 3}; long a2[4]; S s;
short r1; short r2; short r3; short r4; long r5; short r6; short r7; short r8; short r9; long r10;
short r11; short r12; short r13; short r14; byte r15; unsigned byte r16; short r17; short r18; long r19; short r20;
inline short fn(byte p) { return -p; }
short fo(byte p) { short q = -p; return q; }
/* Assigning to p narrows 128 back to -128, so unlike fn this returns -128. */
inline short fc(byte p) { p = -p; return p; }
short fr(S &v) { return -v.b; }
task main() {
  s.b = -128;
  a2[1] = -((TS) g1); r1 = -g1; r2 = -((short) g1); r3 = -((short) (g1 + 0)); r4 = -t1;
  r5 = -a1[(i + 2) & 3]; r6 = -s.b; r7 = (-g1) > 100; r8 = (-g1) / 2; r9 = (-g1) % 100;
  r10 = (i == 0) ? -g1 : 100000; r11 = fn(g1); r12 = fo(g1); r13 = fc(g1); r14 = fr(s);
  /* The cast turns 384 into -128 before negation, so r18 is 128. */
  r15 = -g1; r16 = -g1; r17 = 5; r17 += -g1; r18 = -((byte) h); r19 = L - -g1;
  r20 = 0; if (-a1[i] == 128) r20 = 1;
}
