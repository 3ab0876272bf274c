/* Sums long, short and byte members with signs kept: 100000 - 300 - 7 gives 99693. */
typedef struct { long l; short s; byte b; } S;
S a[3]; short i = 1; short j = 2; long r; short q;
task main() { a[i].l = 100000; a[i].s = -300; a[i].b = -7; a[j].s = a[i].s * 2; a[j].b = a[i].b + 1; r = a[i].l + a[i].s + a[i].b; q = a[j].s - a[j].b; }
