/* Divides by repeated subtraction, so b must be positive when a >= b; f(47, 5) packs quotient 9
   and remainder 2 as 902. */
short f(short a, short b) { short q = 0; while (a >= b) { a = a - b; q++; } return q * 100 + a; }
short r1, r2;
task main() { r1 = f(47, 5); r2 = f(4, 9); }
