/* Mixes narrow and long arms in conditionals whose result must be long; r3 is 100001 and r4 is -3
   - 1 = -4. */
typedef short TS; typedef TS TS2; typedef byte TB; typedef long TL;
TS2 l5 = 1; TB b5 = -3; short c = 1; short z; TL t6 = 70000;
short r1; long r2; long r3; long r4; long r5; short r6;
task main() {
  if (1 ^ (c ? (-2147483647) : l5)) r1 = 1;
  r2 = 1 ^ (c ? (-2147483647) : l5);
  r3 = (z ? l5 : 100000) + 1;
  r4 = (c ? b5 : t6) - 1;
  r5 = 3 + (z ? b5 : 40000);
  r6 = (c ? l5 : 65537) == 1;
}
