/* Keeps the low eight bits as an unsigned value, so -1000 becomes 24 and -56 becomes 200. */
short s = -1000; long l = -100000; byte b = -56; unsigned byte r[8];
task main() { r[0] = s; r[1] = l; r[2] = b; r[3] = s + b; r[4] = l + 1; r[5] = b * 3; r[6] = s >> 2; r[7] = b | 1; }
