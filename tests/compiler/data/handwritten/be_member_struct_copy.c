/* Copies whole structs by value; c.b becomes -43 while a[j].b stays -44. */
typedef struct { long l; short s; byte b; } S;
S a[3]; S c; short i = 1; short j = 2;
task main() { a[i].l = -100000; a[i].s = 33; a[i].b = -44; a[j] = a[i]; c = a[j]; c.b += 1; a[0].s = c.b; }
