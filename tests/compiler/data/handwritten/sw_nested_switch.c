/* Breaks out of the inner switch only, so the outer case 2 needs its own break; r is 21. */
short a = 2, b = 1; short r;
task main() { switch (a) { case 1: r = 1; break; case 2: switch (b) { case 0: r = 20; break; case 1: r = 21; break; } break; default: r = 9; } }
