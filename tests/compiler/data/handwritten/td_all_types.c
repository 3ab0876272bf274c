/* Mixes typedefs of five integer types: r1 is 100, r2 -2042345, and r3 7 because all three
   comparisons hold. */
typedef byte S8; typedef unsigned byte U8; typedef short S16; typedef int I16; typedef long S32;
S8 a = -100; U8 b = 200; S16 c = -30000; I16 d = 12345; S32 e = -2000000;
short r1; long r2; short r3;
task main() { r1 = a + b; r2 = c + e - d; r3 = (a < b) + (c < a) * 2 + (e < c) * 4; }
