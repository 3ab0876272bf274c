/* Changes each parameter at its own width: 254, -2 and 333333 add up to 333585. */
typedef unsigned byte U8; typedef short S16; typedef long S32;
S32 r;
S32 f(U8 a, S16 b, S32 c) { a ^= 0xFF; b %= 7; c /= 3; return a + b + c; }
task main() { r = f(1, -100, 1000000); }
