/* Widens a short sum into a long parameter, so 300 * 1000 fits. */
short s = 200; long r;
long f(long p) { return p * 1000; }
task main() { r = f(s + 100); }
