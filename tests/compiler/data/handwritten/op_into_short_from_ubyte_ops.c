/* Computes on unsigned bytes in wider signed arithmetic: 250 * 7 is 1750 and 250 - 280 is -30. */
unsigned byte a = 250, b = 7; short r[6];
task main() { r[0] = a * b; r[1] = a / b; r[2] = a % b; r[3] = a - b * 40; r[4] = a << 3; r[5] = (a ^ b) - 256; }
