/* The comparison's truth value widens to the long parameter, so r becomes 2. */
typedef long TL;
short g = 5; long r;
long f0(TL p) { return p + 1; }
task main() { r = f0(g > 1); }
