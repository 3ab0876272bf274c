/* Truncates long results back into s after each step, which runs -30071, 32071, -1050, -1042. */
short s = 1000; long l = 100001;
task main() { s += l; s -= l * 2; s ^= l; s |= l >> 4; }
