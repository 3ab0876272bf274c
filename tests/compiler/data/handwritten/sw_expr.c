/* Switches on a computed value: 7 * 3 = 21, and 21 % 5 = 1 sets r to 1. */
short a = 7, b = 3; short r;
task main() { switch ((a * b) % 5) { case 0: r = 0; break; case 1: r = 1; break; default: r = 2; } }
