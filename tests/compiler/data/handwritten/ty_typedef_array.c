/* The typedef carries the array bound, so m has three elements; r is 7. */
typedef short Row[3];
Row m; short r;
task main() { m[0] = 1; m[1] = 2; m[2] = 3; r = m[0] + m[1] * m[2]; }
