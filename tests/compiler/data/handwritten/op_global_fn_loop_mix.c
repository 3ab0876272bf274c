/* Rotates values between global g and parameter n; from g = 5, n = 8 it returns 5. */
short g = 5; short r;
short f(short n) { short t; while (n > 0) { t = g; g = n; n = t - 3; } return g; }
task main() { r = f(8); }
