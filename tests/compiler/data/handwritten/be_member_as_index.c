/* Indexes arrays with byte, short and long members; r is v[3] + v[3] = 26 and m is 600000. */
typedef struct { long l; short s; byte b; } S;
S a[3]; short v[6] = {10, 11, 12, 13, 14, 15}; long w[4] = {100000, 200000, 300000, 400000}; short i = 1; short r; long m;
task main() { a[i].b = 3; a[i].s = 2; a[i].l = 1; r = v[a[i].b] + v[a[i].s + 1]; m = w[a[i].b] + w[a[i].l]; v[a[i].b]++; w[a[i].s] += 7; }
