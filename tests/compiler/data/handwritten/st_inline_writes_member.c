/* Updates global members from an inline function; after +5 and -2, a is 4 and c is -2999. */
typedef struct { short a; long c; } S;
S s;
inline void bump(short d) { s.a += d; s.c -= d * 1000; }
task main() { s.a = 1; s.c = 1; bump(5); bump(-2); }
