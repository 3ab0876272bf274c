/* Arguments narrow on entry, inline or not: 300 becomes 44, so r2 is 45. */
typedef unsigned byte U8;
short r1, r2;
short f(U8 x) { return x + 1; }
inline short g(U8 x) { return x + 1; }
task main() { r1 = f(255); r2 = g(300); }
