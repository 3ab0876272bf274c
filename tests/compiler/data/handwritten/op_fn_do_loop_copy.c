/* Halves q until it is at most 1, keeping the previous value in p; 100 ends at 3 and 1, giving 31. */
short f(short x) { short p, q = x; do { p = q; q = p / 2; } while (q > 1); return p * 10 + q; }
short r;
task main() { r = f(100); }
