/* Rewrites struct members through references while also using them as indexes and operands, so
   statement order decides the results. */
typedef struct { long l; short s; byte b; byte z[3]; } S;
S a[3]; short v[5] = {1, 2, 3, 4, 5}; short i = 1; short j = 2; short r;
/* z[k] reaches 7 + 1 = 8, so index 2 reads the 4 just stored in v. */
void work(S &p, short k) { p.b = 2; p.z[k] = 7; v[p.b]++; p.b--; p.s += p.b; p.z[k] += p.b; p.z[k - 1] = v[p.z[k] - 6]; p.l = p.z[k] * 100000; }
inline void iwork(S &p, short k) { p.b = 3; p.z[k] = -7; v[p.b] += 10; ++p.b; p.s -= p.b; p.z[k] *= p.b; p.l -= p.z[k]; }
task main() { work(a[i], j); iwork(a[j], i); a[i].z[j]++; a[j].z[i] >>= 1; r = a[i].z[j] + a[j].z[i] + a[i].z[j - 1]; }
