/* Updates mixed-width members through a pointer into an array; r is 12 - 2 - 8 = 2. */
typedef struct { long l; short s; byte b; byte z[2]; } S;
S a[3]; short i = 2; short r; long m;
task main() { S *p; p = &a[i]; p->l = 100000; p->s = -3; p->b = 9; p->z[1] = -4; p->b += 3; p->s++; p->z[1] *= 2; r = p->b + p->s + p->z[1]; m = p->l + p->b; }
