/* Passes struct members by reference, so the writes land in s: a is 42, b is -99999. */
typedef struct { short a; long b; } S;
S s;
void seta(short &r) { r = 42; }
void setb(long &r) { r = -99999; }
task main() { seta(s.a); setb(s.b); }
