/* Results of 200 and 255 must return unsigned; the added 1 then makes r2 256. */
typedef unsigned byte U8;
U8 half(short v) { return v / 2; }
short r1; long r2;
task main() { r1 = half(400); r2 = half(510) + 1; }
