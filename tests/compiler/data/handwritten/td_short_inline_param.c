/* An inline function writes two globals from one parameter: r is 3, q 4. */
typedef short TS;
short r, q, g = 3;
inline void f0(TS p) { r = p & 7; q = p + 1; }
task main() { f0(g); }
