/* Selects between arms of different widths; r4 stores the chosen 200 in a signed byte as -56. */
byte b = -100; unsigned byte u = 200; short s = -30000; long l = 1000000; long r1, r2; short r3; byte r4;
task main() { r1 = b < 0 ? l : s; r2 = u > 100 ? s : l; r3 = l > 0 ? u : b; r4 = s < 0 ? u : 5; }
