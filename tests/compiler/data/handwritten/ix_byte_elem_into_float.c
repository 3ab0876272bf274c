/* Adds a signed byte element to a float: 1.5 - 7 gives -5.5. */
byte a1[4] = {-7, 20, -100, 55}; long y = 9; float r;
task main() { float l5 = 1.5; short c2 = 0; l5 += a1[((y + 3) & 3)]; r = l5 + c2; }
