/* Updates unsigned elements in place; a[2] wraps from 0 to 255, so r = 66 + 255 = 321. */
unsigned byte a[4] = {10, 200, 0, 5}; short i = 1; short r;
task main() { a[i] /= 3; a[i + 1]--; a[i + 2] >>= 1; a[0] %= 3; r = a[i] + a[i + 1]; }
