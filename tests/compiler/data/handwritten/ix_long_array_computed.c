/* Computes indexes from a long element; a[0] + 1 is 3, so a[2] becomes 430000. */
long a[4]; long m; short g = 1;
task main() { a[0] = 2; a[3] = 500000; a[1] = -70000; m = (a[a[0] + 1] + g) > 3; a[2] = a[a[0] + 1] + a[g]; }
