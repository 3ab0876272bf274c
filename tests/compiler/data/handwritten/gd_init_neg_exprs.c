/* Initialises globals from constant operators; ~0 is -1 in c but 255 in d. */
short a = -(100 + 200); long b = -(1 << 20) + 3; byte c = ~0; unsigned byte d = ~0; short e = !5; short f = 7 > 3;
task main() { }
