/* Nests narrowing and widening calls: r1 is 100 - 50 = 50, r2 is 15625 + 90000 = 105625. */
byte half(short v) { return v / 2; }
long sq(short v) { return (long)v * v; }
short r1; long r2;
task main() { r1 = half(200) + half(-100); r2 = sq(half(250)) + sq(300); }
