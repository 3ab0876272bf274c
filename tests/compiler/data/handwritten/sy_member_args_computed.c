/* Passes members of a computed element by value with their signs kept: r1 is -3000 + 250 = -2750,
   and r2 is -90000. */
typedef struct { byte b; unsigned byte u; short s; } Q;
Q q[2]; short i = 1; short r1; long r2;
short f(byte x, unsigned byte y) { return x * 1000 + y; }
inline long g(short a, byte b) { return a * (long)b; }
task main() { q[1].b = -3; q[1].u = 250; q[1].s = 30000; r1 = f(q[i].b, q[i].u); r2 = g(q[i].s, q[i].b); }
