/* Shifts each width into a long; 200 << 4 must widen first to give 3200 in r[5]. */
short s = -1000; long l = -100000; unsigned byte u = 200; byte b = -100; long r[6];
task main() { r[0] = s >> 3; r[1] = l >> 5; r[2] = u >> 2; r[3] = b >> 2; r[4] = l << 3; r[5] = (u << 4) & 0xFFF; }
