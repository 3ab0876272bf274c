/* Fills and sums unsigned byte arrays inside structs; the largest value, 240, still fits, and the
   sums 360 and 600 make 960. */
typedef struct { unsigned byte px[4]; short n; } Img;
Img im[2]; short tot; short i; short j;
task main() {
  for (i = 0; i < 2; i++) for (j = 0; j < 4; j++) im[i].px[j] = 60 * (i + j);
  for (i = 0; i < 2; i++) { im[i].n = 0; for (j = 0; j < 4; j++) im[i].n += im[i].px[j]; }
  tot = im[0].n + im[1].n;
}
