/* Gives remainders the dividend's sign: -17 % 5 is -2, -17 / 5 is -3 and c % 10 is -3. */
short a = -17; short b = 5; long c = -100003; short r1, r2; long r3;
task main() { r1 = a % b; r2 = a / b; r3 = c % 10; }
