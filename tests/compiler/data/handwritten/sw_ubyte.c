/* Reads u as unsigned 253, so case -3 does not match and r is 8. */
unsigned byte u = 253; short r;
task main() { switch (u) { case -3: r = 7; break; case 253: r = 8; break; default: r = 9; } }
