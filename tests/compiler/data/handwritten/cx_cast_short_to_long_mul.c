/* Multiplies short values as longs, giving 90000 and 600 * 600 = 360000. */
short s = 300; long r1, r2;
task main() { r1 = (long)s * s; r2 = (long)(s * 2) * (long)(s * 2); }
