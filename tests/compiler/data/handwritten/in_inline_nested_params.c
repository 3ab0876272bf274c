/* Nests inline calls whose parameters are copies; v stays 7, making r 28. */
short r;
inline short inner(short x) { x *= 2; return x; }
inline short outer(short y) { y += inner(y); return y; }
task main() { short v = 7; r = outer(v) + v; }
