/* Keeps the low 16 bits of long results, so 123456789 lands in r[0] as -13035. */
long l = 123456789; long m = -98765; short r[6];
task main() { r[0] = l; r[1] = l + m; r[2] = l >> 12; r[3] = l / 1000; r[4] = m % 1000; r[5] = l & m; }
