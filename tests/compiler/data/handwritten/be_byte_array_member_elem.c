/* Mixes signed and unsigned byte array members through variable subscripts; r sums -5, 6 and 200
   to 201. */
typedef struct { short s; byte z[3]; } S;
typedef struct { long l; unsigned byte u[2]; } L;
S a[2]; L b[2]; short i = 1; short j = 2; short r; short q;
task main() { a[i].z[j] = -5; a[i].z[0] = 6; a[i].s = 1000; b[i].u[1] = 200; b[i].l = -2; b[i].u[0] = a[i].z[j] + 10; r = a[i].z[j] + a[i].z[0] + b[i].u[1]; q = b[i].u[0]; }
