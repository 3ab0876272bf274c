/* Evaluates unsigned byte arithmetic wider than a byte: 300 > 255 and -1 < 0 both hold, and r3 is
   100. */
unsigned byte a = 200, b = 100; short r1, r2, r3;
task main() { r1 = a + b > 255; r2 = a - b - b - 1 < 0; r3 = (a * 2) / 4; }
