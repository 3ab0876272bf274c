/* Copies x[0] to x[2], then x[2] to x[1], leaving three equal elements. */
typedef struct { byte a; short b; long c; unsigned byte d[2]; } S;
S x[3]; short i = 0, j = 2;
task main() { x[i].a = -1; x[i].b = -2; x[i].c = -3; x[i].d[0] = 250; x[i].d[1] = 251; x[j] = x[i]; x[j - 1] = x[j]; }
