/* Combines four parameter types in one long sum: -5 + 500 - 3000 + 100000 is 97495. */
long r;
long f(byte a, unsigned byte b, short c, long d) { return a + b * 2 + c * 3 + d; }
task main() { r = f(-5, 250, -1000, 100000); }
