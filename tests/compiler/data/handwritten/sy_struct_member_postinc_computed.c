/* Postfix operators yield the old member value: r1 is 5 while n ends at 7. */
typedef struct { short n; long t; } C;
C c[2]; short i = 1; short r1; long r2;
task main() { c[1].n = 5; c[1].t = 70000; r1 = c[i].n++; r2 = c[i].t--; c[i].n++; }
