/* Copies x before changing it, so y keeps the old negatives; y.c then becomes -3 + 3 = 0. */
typedef struct { byte a; short b; long c; } S;
S x, y;
task main() { x.a = -1; x.b = -2; x.c = -3; y = x; x.a = 1; x.b = 2; x.c = 3; y.c += x.c; }
