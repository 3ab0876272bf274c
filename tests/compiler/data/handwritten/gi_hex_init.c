/* Adds one to values at each type's maximum; p wraps from 255 to 0. */
short m = 0x7FFF; long n = 0x7FFFFFFF; byte o = 0x7F; unsigned byte p = 0xFF; short q;
task main() { q = m + 1; n++; o++; p++; }
