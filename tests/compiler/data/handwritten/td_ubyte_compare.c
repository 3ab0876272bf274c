/* Operands widen before comparing, so 200 and -56 differ despite equal bits: c2 is 0. */
typedef unsigned byte U8;
U8 u = 200; byte b = -56; short c1, c2, c3;
task main() { c1 = u > 100; c2 = u == b; c3 = (u + b) == 144; }
