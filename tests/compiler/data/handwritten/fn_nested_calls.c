/* Nests calls as arguments, so earlier results must survive later calls; r is 29. */
short r;
short add(short a, short b) { return a + b; }
short mul(short a, short b) { return a * b; }
task main() { r = add(mul(3, 4), add(mul(2, 5), 7)); }
