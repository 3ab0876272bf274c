/* Keeps the low eight bits as a signed value, so 1000 is stored as -24 and 200 as -56. */
short s = 1000; long l = 100000; unsigned byte u = 200; byte r[8];
task main() { r[0] = s; r[1] = l; r[2] = u; r[3] = s + u; r[4] = l - 1; r[5] = s * 3; r[6] = l >> 8; r[7] = u ^ 0x0F; }
