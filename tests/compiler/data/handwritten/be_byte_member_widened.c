/* Widens negative byte members into long, short and float with the sign kept; y ends at -7 + 8 =
   1. */
typedef struct { byte b; byte c; short s; } S;
typedef struct { long l; byte b; byte z[2]; } L;
S a[3]; L m[2]; short j = 2; short i = 1; long x; long y; short s; short s2; float f; long x2;
task main() { L *p; p = &m[i]; a[2].b = -5; a[2].c = -6; m[1].b = -7; m[1].z[1] = -8; x = a[j].b; y = p->b; s = a[j].c; s2 = p->z[1]; f = a[j].b; x2 = m[i].z[i] + 0; x += a[j].c; y -= p->z[i]; }
