/* Swaps x and y with a factor of three; from (2, 5) the pair ends at (18, 45), giving 225. */
long f(long x, long y) { long t; short i; for (i = 0; i < 4; i++) { t = y; y = x * 3; x = t; } return x * 10 + y; }
long r;
task main() { r = f(2, 5); }
