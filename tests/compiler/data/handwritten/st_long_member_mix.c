/* Mixes long and byte members: 300000 * -3 gives -900000, and 300 - 3 gives 297. */
typedef struct { long big; byte small; } W;
W w; long r1; short r2;
task main() { w.big = 300000; w.small = -3; r1 = w.big * w.small; r2 = w.big / 1000 + w.small; }
