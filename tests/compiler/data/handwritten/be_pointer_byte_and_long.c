/* Indexes through members of a pointed-to struct; addb moves b and l in opposite directions,
   leaving m at 2 + 4. */
typedef struct { long l; short s; byte b; } S;
S a[3]; short v[6] = {10, 11, 12, 13, 14, 15}; short i = 2; short r; long m;
void addb(S *p, byte d) { p->b += d; p->l -= d; }
task main() { S *p; p = &a[i]; p->l = 3; p->b = 2; p->s = 1; r = v[p->l] + v[p->b] + v[p->s]; v[p->b]++; addb(p, 1); addb(&a[i - 1], -4); m = p->l + a[1].l; }
