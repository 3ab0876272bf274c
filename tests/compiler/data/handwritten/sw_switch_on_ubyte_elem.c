/* Reads the element as unsigned, so 200 matches case 200 rather than -56 and r is 1. */
unsigned byte a[3] = {200, 5, 0}; short i = 0; short r;
task main() { switch (a[i]) { case 200: r = 1; break; case -56: r = 2; break; default: r = 3; } }
