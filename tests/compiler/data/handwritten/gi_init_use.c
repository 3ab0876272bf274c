/* Uses globals with constant initialisers, leaving r at 101 and b at 100001. */
short a = 10 * 10; long b = 10 * 10 * 10 * 100; short r;
task main() { r = a + 1; b += 1; }
