/* Compares negative byte members directly, through a pointer and in conditions, then shifts and
   divides them by reference. */
typedef struct { byte b; byte c; short s; } S;
typedef struct { long l; byte b; byte z[2]; } L;
S a[3]; L m[2]; short i = 1; short j = 2; short r; short q; short t; short w; short x;
/* A sign-keeping shift takes -100 to -25, and the truncating division then gives -8. */
void shr(byte &y) { y >>= 2; y /= 3; }
task main() { L *p; p = &m[i]; a[j].b = -5; a[j].c = 4; a[i].b = 3; m[1].b = -7; m[1].z[1] = 6; m[0].z[0] = -100;
  r = a[j].b < a[j].c; q = a[j].b > a[i].b; t = p->b < p->z[1]; w = m[i - 1].z[i - 1] < m[i].z[i];
  if (a[j].b < a[i].b && p->b <= a[j].b) x = 1; else x = 2;
  while (a[j].b < a[j].c) a[j].b += 3;
  shr(m[0].z[0]); shr(p->b); }
