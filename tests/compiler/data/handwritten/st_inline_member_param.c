/* Passes members as inline arguments; changing p leaves s alone, and the results are 99992 and -2. */
typedef struct { short a; byte b; long c; } S;
S s; long r1; short r2;
inline long f(long p, byte q) { p += q; return p * 2; }
task main() { s.a = 3; s.b = -4; s.c = 50000; r1 = f(s.c, s.b); r2 = f(s.a, s.b); }
