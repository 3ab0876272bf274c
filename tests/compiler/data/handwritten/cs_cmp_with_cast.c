/* Adds a narrowed shift result to a long, so r1 tests 0 >= 895807. */
long g2 = 895797; long g3 = 5; short r1;
task main() { r1 = 0 >= (g2 + ((short)(g3 << 1))); }
