/* Stores and sums mixed-width members of single structs and elements; r is 24 and m 69999. */
typedef struct { long l; short s; } S;
typedef struct { short s; byte b; byte c; } T;
S s1; T t1; S a[2]; short r; long m;
task main() { s1.l = 70000; s1.s = 12; t1.s = 300; t1.b = -2; t1.c = 9; a[1].l = -1; a[1].s = 5; r = s1.s + t1.b + t1.c + a[1].s; m = s1.l + a[1].l; }
