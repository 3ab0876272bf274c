/* Writes a struct element through inline reference parameters; b goes 4 to 7 and s 40 to 78. */
typedef struct { long l; short s; byte b; } S;
S a[3]; short i = 1; short r;
inline void set(S &p, short v) { p.b = v; p.s = v * 10; p.l = 70000; }
inline void bump(byte &x) { x += 2; x++; }
inline void bumps(short &x) { x -= 1; x *= 2; }
task main() { set(a[i], 4); bump(a[i].b); bumps(a[i].s); r = a[i].b + a[i].s; }
