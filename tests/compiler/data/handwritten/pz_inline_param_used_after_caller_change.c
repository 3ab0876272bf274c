/* Needs p copied before the body sets g, so the result is 5 + 100 = 105. */
short g = 5; short r;
inline short f(short p) { g = 100; return p + g; }
task main() { r = f(g); }
