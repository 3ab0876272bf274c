/* Changes inline parameters that were passed members; s stays as set while r1 is 15 and r2 is
   99999. */
typedef struct { short a; long b; } S;
S s; short r1; long r2;
inline short f(short p) { p *= 3; return p; }
inline long g(long p) { p -= 1; return p; }
task main() { s.a = 5; s.b = 100000; r1 = f(s.a); r2 = g(s.b); }
