/* Separates postfix from prefix reads: starting from 10, f gives 1011 and g gives 909. */
short h = 10; short r1, r2;
inline short f(short p) { short q = p++; return q * 100 + p; }
inline short g(short p) { short q = --p; return q * 100 + p; }
task main() { r1 = f(h); r2 = g(h); }
