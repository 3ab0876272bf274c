/* Matches a signed byte by value, so -3 selects case -3 rather than 253 and r is 7. */
byte b = -3; short r;
task main() { switch (b) { case -3: r = 7; break; case 253: r = 8; break; default: r = 9; } }
