/* Subtracting 256 turns 240 into -16; u is even, so r2 is 15. */
typedef unsigned byte U8;
U8 u = 240; short r1, r2;
task main() { r1 = u > 128 ? u - 256 : u; r2 = (u & 1) ? 1 : u / 16; }
