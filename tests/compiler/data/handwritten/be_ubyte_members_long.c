/* Adds unsigned byte members: 200 + 255 wraps to 199 in u, and r then sums to 453. */
typedef struct { unsigned byte u; long l; unsigned byte v; short s; } S;
S a[2]; short i = 1; short r; long m;
task main() { a[i].u = 200; a[i].v = 255; a[i].s = -1; a[i].l = 65536; a[i].u += a[i].v; r = a[i].u + a[i].v + a[i].s; m = a[i].l * a[i].v; }
