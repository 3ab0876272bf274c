/* Negation and complement follow the widening cast, so the lowest values do not overflow: r1 is
   128, r3 32768. */
byte b = -128;
unsigned byte u = 255;
short s = -32768;
short x;
long r1;
long r2;
long r3;
long r4;
long r5;
long r6;
short r7;
short r8;
long f0()
{
  byte l1 = 0;
  /* With x at its initial zero, l1 is -128 and the function returns 128. */
  l1 = (-128) + (x & 3);
  return (-((short) l1));
}
task main()
{
  r1 = -((short) b);
  r2 = ~((short) b);
  r3 = -((long) s);
  r4 = ~((long) b);
  r5 = f0();
  r6 = -((long) u) - ((short) b);
  r7 = (-((short) b)) >> 1;
  r8 = -((short) b) + 0;
}
