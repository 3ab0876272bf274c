/* Gives each parameter its own copy of g: 7 * 100 + 12 = 712, and g stays 6. */
short g = 6; short r;
inline short f(short a, short b) { a += 1; b *= 2; return a * 100 + b; }
task main() { r = f(g, g); }
