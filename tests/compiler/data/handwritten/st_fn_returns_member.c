/* Returns members through functions, reading u as unsigned: r1 is -99800 and r2 is 201. */
typedef struct { short a; long c; unsigned byte u; } S;
S s;
long getcv() { return s.c + s.u; }
unsigned byte getu() { return s.u; }
long r1; short r2;
task main() { s.c = -100000; s.u = 200; r1 = getcv(); r2 = getu() + 1; }
