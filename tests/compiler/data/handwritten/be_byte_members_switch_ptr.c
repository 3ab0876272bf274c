/* Switches on signed byte members reached by pointer and index; -1 must match case -1, not 255,
   giving 111. */
typedef struct { long l; byte b; byte z[2]; } S;
S a[3]; short i = 2; short r;
task main() { S *p; p = &a[i]; p->b = 3; p->z[1] = -1; a[i - 1].b = 2;
  switch (p->b) { case 3: r = 10; break; default: r = 20; }
  switch (a[i - 1].b) { case 2: r += 1; break; case 3: r += 2; break; }
  switch (p->z[1]) { case -1: r += 100; break; case 255: r += 200; break; } }
