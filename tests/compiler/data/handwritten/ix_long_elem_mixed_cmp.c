/* Compares long elements with narrower values and constants; all four results are 1. */
long a[3] = {100000, -5, 40000}; short s = 7; byte b = -2; short c1, c2, c3, c4;
task main() { c1 = a[0] > s; c2 = a[1] < b; c3 = (a[2] > 32767) && (s < 10); c4 = (a[1] == -5) || (b > 0); }
