/* Converts arguments to the parameter's width first: 1000 becomes 232, so r1 is 233. */
short r1, r2, r3; short s = 1000; byte b = -48; unsigned byte u = 200;
inline short fu(unsigned byte x) { return x + 1; }
inline short fb(byte x) { return x + 0; }
task main() { r1 = fu(s); r2 = fu(b); r3 = fb(u); }
