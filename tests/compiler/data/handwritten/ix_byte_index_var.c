/* Indexes with signed and unsigned bytes; r is 4 * 10 + 2 = 42. */
byte b = 3; unsigned byte u = 1; short a[5] = {1, 2, 3, 4, 5}; short r;
task main() { r = a[b] * 10 + a[u]; a[b + u] = -1; }
