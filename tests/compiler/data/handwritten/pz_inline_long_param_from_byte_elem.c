/* Widens the byte element -3 to long before multiplying, so r is -300000. */
byte a[3] = {-1, -2, -3}; short i = 2; long r;
inline long f(long p) { p *= 100000; return p; }
task main() { r = f(a[i]); }
