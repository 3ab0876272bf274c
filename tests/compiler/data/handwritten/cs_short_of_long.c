/* Truncates long values to short: 100000 becomes -31072, making r2 -31071. */
long g1 = 100000; long r1, r2; short r3;
task main() { r1 = ((short)(g1 ^ 0)) * 123456789; r2 = (short)g1 + 1; r3 = (short)(g1 * 3); }
