/* Arithmetic on byte locals is wider than a byte: r1 is 300, r2 2. */
typedef unsigned byte U8;
short r1, r2;
task main() { U8 a = 200; U8 b = 100; r1 = a + b; r2 = a / b + a % b; }
