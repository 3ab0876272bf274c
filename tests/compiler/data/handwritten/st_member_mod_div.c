/* Divides by a negative member, truncating toward zero: q is -142857, r is 2 and t is -1. */
typedef struct { long num; short den; byte sm; } F;
F f; long q; short r; byte t;
task main() { f.num = 1000001; f.den = -7; f.sm = -9; q = f.num / f.den; r = f.num % f.den; t = f.sm % 4; }
