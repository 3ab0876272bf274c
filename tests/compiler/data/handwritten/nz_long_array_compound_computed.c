/* Updates long elements in place through computed indexes, leaving {-10485760, 33333, -1, 2}. */
long a[4] = {-10, 100000, 0, 5}; short i = 1; long r;
task main() { a[i] /= 3; a[i + 1]--; a[i - 1] <<= 20; a[i + 2] %= -3; r = a[i] + a[i + 1] + a[0]; }
