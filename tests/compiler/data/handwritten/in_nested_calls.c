/* Feeds short inline results into a long square, so 90000 + 4 fits. */
long r;
inline long sq(long a) { return a * a; }
inline short neg(short a) { return -a; }
task main() { r = sq(neg(300)) + sq(neg(-2)); }
