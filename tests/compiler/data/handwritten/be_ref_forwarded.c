/* Forwards references through ordinary and inline functions, so nested calls update the caller's
   own storage. */
typedef struct { long l; short s; byte b; } S;
S a[3]; S s1; short i = 1; byte g = 1; short r;
void bump(byte &x) { x += 2; }
inline void set(S &p, short v) { p.b = v; p.s = v * 10; p.l = -70000; }
/* The write in bump must land before the multiply: g goes 1, 3, 9. */
void outer(byte &y) { bump(y); y *= 3; }
void setall(S &q) { set(q, 6); q.b++; }
inline void ioutr(byte &z) { bump(z); z -= 1; }
task main() { outer(a[i].b); outer(g); setall(a[i + 1]); set(s1, 2); ioutr(a[i].b); ioutr(s1.b); r = a[i].b + a[i + 1].b + s1.b + g; }
