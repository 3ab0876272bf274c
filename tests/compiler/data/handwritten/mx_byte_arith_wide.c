/* Stores 100 + 100 at three widths: r1 and r3 hold 200, while signed r2 wraps to -56. */
byte a = 100, b = 100; short r1; byte r2; unsigned byte r3;
task main() { r1 = a + b; r2 = a + b; r3 = a + b; }
