/* Feeds each wrapped byte into the next step: b runs -16, 96, 5 while u runs 234, 78. */
byte b = -10; unsigned byte u = 250;
task main() { b += u; u += b; b *= u; u /= 3; b %= 7; }
