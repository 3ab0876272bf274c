/* Initialises globals from constant expressions; 100 / 7 % 3 runs left to right, giving 2. */
short a = 3 * 4 + 1; long b = 100000 * 3; byte c = -(3 << 2); unsigned byte d = 255 - 5; short e = (7 & 3) | 8; long f = -2147483647 - 1; short g = 100 / 7 % 3;
task main() { }
