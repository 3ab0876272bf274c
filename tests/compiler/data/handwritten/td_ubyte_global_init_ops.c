/* Unsigned byte operands give short results: 300, -100, 1 and 172, none cut to eight bits. */
typedef unsigned byte U8;
U8 a = 200, b = 100; short r1, r2, r3, r4;
task main() { r1 = a + b; r2 = a - b * 3; r3 = a > b; r4 = (a ^ b) & 0xFF; }
