/* Passes members in both orders to show argument order: 42 + 24 = 66. */
typedef struct { short a; short b; } S;
S s; short r;
short sum(short x, short y) { return x * 10 + y; }
task main() { s.a = 4; s.b = 2; r = sum(s.a, s.b) + sum(s.b, s.a); }
