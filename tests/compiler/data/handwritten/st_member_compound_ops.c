/* Runs compound operators on members at their own width: u wraps from 300 to 44, then becomes 35
   and finally 32. */
typedef struct { byte b; short s; long l; unsigned byte u; } T;
T t;
task main() {
  t.b = 10; t.s = 1000; t.l = 70000; t.u = 100;
  t.b += 20; t.b *= 3; t.s -= 3000; t.s /= 7; t.l *= 3; t.l %= 100000;
  t.u += 200; t.u ^= 15; t.s <<= 2; t.l >>= 3; t.b |= 1; t.u &= 0xF0;
}
