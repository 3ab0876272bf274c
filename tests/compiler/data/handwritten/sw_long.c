/* Compares the full long with each case, so 100000 matches its own label and r is 1. */
long l = 100000; short r;
task main() { switch (l) { case 100000: r = 1; break; case 5: r = 2; break; default: r = 3; } }
