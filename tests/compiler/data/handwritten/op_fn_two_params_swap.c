/* Saves old a in t before overwriting it; the pair runs (3, 2), (3, 6), (7, 6), giving 7006. */
long r;
long f(long a, long b) { long t; short i; for (i = 0; i < 3; i++) { t = a; a = b + 1; b = t * 2; } return a * 1000 + b; }
task main() { r = f(1, 2); }
