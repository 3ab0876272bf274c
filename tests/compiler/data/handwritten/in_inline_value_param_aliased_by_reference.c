/* Passes one variable by reference and by value to inline functions; the value must be captured
   before the reference write. */
short g = -1; short i = 1; short a[3] = {4, 5, 6}; long w = 70000; short r1, r3, r4; long r2;
typedef struct { short x; long y; } S; S s;
/* g goes -1, 0 and back to -1, as v still holds the old -1. */
inline void twice(short &p, short v) { p++; p += v; }
inline short elem(short &k, short v) { k = 2; return v + k; }
inline long wide(long &p, long v) { p = 5; return v + p; }
inline short member(S &q, short v) { q.x = 9; return v; }
inline short through(S *q, short v) { q->x = 11; return v; }
task main() { twice(g, g); r1 = elem(i, a[i]); r2 = wide(w, w); s.x = 3; r3 = member(s, s.x);
  r4 = through(&s, s.x); }
