/* Increments members before and after reading: r1 is 5, r2 is 7, and c wraps from 127 to -128. */
typedef struct { short n; byte c; } Cnt;
Cnt ct; short r1, r2;
task main() { ct.n = 5; ct.c = 126; r1 = ct.n++; r2 = ++ct.n; ct.c++; ct.c++; }
