/* Moves digits from the low end of n into r, giving 654321; trailing zeros of n would vanish. */
long rev(long n) { long r = 0; while (n > 0) { r = r * 10 + n % 10; n = n / 10; } return r; }
long r1;
task main() { r1 = rev(123456); }
