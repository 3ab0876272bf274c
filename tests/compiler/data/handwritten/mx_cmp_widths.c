/* Compares mixed widths by value, not by bit pattern; each of the six results is 1. */
byte b = -1; unsigned byte u = 255; short s = -1; long l = 65535; short r[6];
task main() { r[0] = b == s; r[1] = u == l - 65280; r[2] = s < u; r[3] = l > s; r[4] = b < u; r[5] = (u + s) == 254; }
