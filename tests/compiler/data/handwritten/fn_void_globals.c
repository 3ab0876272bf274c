/* Accumulates across calls in globals, ending with g at 243 and L at 24300. */
short g; long L;
void step(short d) { g += d; L += d * 100; }
task main() { step(3); step(-10); step(250); }
