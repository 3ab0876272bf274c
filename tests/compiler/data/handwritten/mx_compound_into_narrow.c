/* Wraps compound results to the target's width: b goes 100, -56, -6 and u goes 100, 44, 50. */
byte b = 100; unsigned byte u = 100; short s = 30000;
task main() { b += 100; u += 200; s += 30000; b -= -50; u -= 250; s *= 3; }
