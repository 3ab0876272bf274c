/* Tests operands at full width: 65536 counts as true although its low 16 bits are zero. */
byte b = 0; unsigned byte u = 128; short s = 256; long l = 65536; short r[6];
task main() { r[0] = b || u; r[1] = s && l; r[2] = (l - 65536) || b; r[3] = !l; r[4] = !(s - 256); r[5] = (u && s) + (b || l); }
