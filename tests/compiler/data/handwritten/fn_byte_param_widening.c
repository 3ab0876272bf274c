/* Widens bytes into a short parameter, giving 240 unsigned and -16 signed. */
short r1, r2; unsigned byte u = 240; byte b = -16;
short f(short p) { return p; }
task main() { r1 = f(u); r2 = f(b); }
