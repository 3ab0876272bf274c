/* Keeps the low eight bits unsigned, so s / 3 = -100 is stored as 156 and -s = 300 as 44. */
short s = -300; long l = -70000; unsigned byte r[6];
task main() { r[0] = s / 3; r[1] = l % 1000; r[2] = -s; r[3] = l >> 9; r[4] = s | 7; r[5] = s ^ l; }
