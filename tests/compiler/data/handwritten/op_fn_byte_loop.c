/* Runs Euclid's algorithm in bytes: (120, 84), (84, 36), (36, 12), (12, 0), so r is 12. */
byte f(byte a, byte b) { byte t; while (b != 0) { t = b; b = a % b; a = t; } return a; }
short r;
task main() { r = f(120, 84); }
