/* Compares signed and unsigned bytes by value: 200 and -56 share a bit pattern, yet q is 0. */
typedef struct { short s; byte b; unsigned byte u; } S;
S a[3]; short i = 1; unsigned byte u = 5; byte b = -56; short r; short q; short t; short w;
task main() { a[1].b = 5; a[1].u = 200; a[1].s = 1000; r = a[i].b == u; q = a[i].u == b; t = a[i].u > a[i].b; w = (a[i].b < u) + (b < a[i].u) * 2; }
