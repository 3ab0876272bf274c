/* Writes to a byte parameter wrap before the return: f gives 44, g 255. */
typedef unsigned byte U8;
short r1, r2;
short f(U8 p) { p += 100; return p; }
inline short g(U8 p) { p -= 201; return p; }
task main() { r1 = f(200); r2 = g(200); }
