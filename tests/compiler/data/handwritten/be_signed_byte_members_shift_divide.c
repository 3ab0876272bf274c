/* Shifts, divides and takes remainders of negative byte members in place; -28 / 3 truncates to -9
   and -100 % 7 is -2. */
typedef struct { byte b; byte c; short s; } S;
typedef struct { byte b; byte c; byte d; byte e; long l; } L;
S a[3]; L m[2]; short i = 1; short j = 2; short r; short q;
task main() { a[2].b = -28; a[2].c = -28; m[1].b = -100; m[1].e = -100; a[j].b >>= 1; a[j].c /= 3; m[i].b %= 7; m[i].e >>= 2; r = a[j].b >> 1; q = a[j].c / 2; }
