/* Copies a nested struct, after which the two sides change separately: y is 18 in the source but 9
   in the copy. */
typedef struct { short x; byte y; byte z; } P;
typedef struct { long l; P p; short w; } Q;
Q a[3]; short i = 1; short r; long m;
task main() { a[i].l = 70000; a[i].p.x = -2; a[i].p.y = 9; a[i].p.z = -8; a[i].w = 300; a[i + 1].p = a[i].p; a[i + 1].p.z += 1; a[i].p.y *= 2;
  r = a[i].p.y + a[i].p.z + a[i + 1].p.z + a[i].w + a[i].p.x; m = a[i].l + a[i + 1].p.y; }
