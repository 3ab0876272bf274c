/* Lets width decide the sign: 0xFFFF is -1 in c but 65535 in d. */
long a = 1 << 16; long b = -1 >> 1; short c = 0xFFFF; long d = 0xFFFF; byte e = 0x80;
task main() { }
