/* Widens bytes into an inline long parameter, giving 255000 and -1000. */
long r1, r2; unsigned byte u = 255; byte b = -1;
inline long w(long p) { return p * 1000; }
task main() { r1 = w(u); r2 = w(b); }
