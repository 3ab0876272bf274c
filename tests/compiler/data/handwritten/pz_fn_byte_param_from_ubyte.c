/* Converts arguments to the parameter's type: fb sees 200 as -56 and 1000 as -24, fu sees them as
   200 and 232. */
unsigned byte u = 200; byte b = -56; short r1, r2, r3, r4;
short fb(byte v) { return v + 0; }
short fu(unsigned byte v) { return v + 0; }
task main() { r1 = fb(u); r2 = fu(b); r3 = fb(1000); r4 = fu(1000); }
