/* Multiplies before testing, so v stops at 1594323 after 13 passes. */
long v = 1; short n;
task main() { do { v *= 3; n++; } while (v < 1000000); }
