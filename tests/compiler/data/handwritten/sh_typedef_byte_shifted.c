/* Shifts bytes hidden behind typedefs as signed, wider values: g1 % 4 is -3, so r1 and r3 are -12,
   while r5 is -224. */
typedef byte TB; typedef TB TB2; typedef unsigned byte TU;
TB2 g1 = -7; TB g2 = -7; byte g3 = -7; TU u = 200; short r1; short r2; short r3; short r4; short r5;
task main() { r1 = (((g1 % 4) << 10) >> 8); r2 = (g2 << 4); r3 = ((g3 % 4) << 10) >> 8; r4 = (u << 2); r5 = ((TB) g1) << 5; }
