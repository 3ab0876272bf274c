/* Takes the remainder before a is divided; a runs 166670, 33334, 8335, 2779, 1390. */
long f(long a, short b) { long t; while (b > 1) { t = a % b; a = a / b + t; b--; } return a; }
long r;
task main() { r = f(1000000, 6); }
