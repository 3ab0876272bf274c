/* Divides with the source's sign, then converts: -100 % 30 is -10, stored in r2 as 246. */
unsigned byte u = 255; byte b = -100; byte r1; unsigned byte r2; byte r3; unsigned byte r4;
task main() { r1 = u % 100; r2 = b % 30; r3 = u / 2; r4 = b / 3; }
