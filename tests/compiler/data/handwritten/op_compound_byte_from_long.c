/* Uses only the low byte of 70001, which is 113, so b runs 116, 52 and u runs 116, 5. */
long l = 70001; byte b = 3; unsigned byte u = 3;
task main() { b += l; u += l; b *= l; u ^= l; }
