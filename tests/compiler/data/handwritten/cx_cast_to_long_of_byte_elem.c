/* Widens a signed byte element before multiplying, so r is -500000. */
byte a[2] = {-5, 100}; short i = 0; long r;
task main() { r = (long)a[i] * 100000; }
