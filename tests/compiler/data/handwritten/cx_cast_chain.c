/* Passes 0x12345 through a short and back, leaving r at 0x2345. */
long l = 0x12345; short r;
task main() { r = (short)(long)(short)l; }
