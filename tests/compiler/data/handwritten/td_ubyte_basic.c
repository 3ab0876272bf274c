/* Reads of t widen, giving r1 247 and r3 25000; only the final store wraps, to 4. */
typedef unsigned byte U8;
U8 t = 250; short r1; short r2; long r3;
task main() { r1 = t + (short)-3; r2 = t / 3; r3 = t * 100; t += 10; }
