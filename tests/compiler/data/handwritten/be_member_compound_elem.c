/* Applies compound operators to members of one element; unsigned byte 250 + 10 wraps to 4 before
   the shift. */
typedef struct { long l; short s; byte b; unsigned byte u; } S;
S a[3]; short i = 2; short r;
task main() { a[i].s = 100; a[i].b = 10; a[i].u = 250; a[i].l = 5;
  a[i].s += 7; a[i].s *= 3; a[i].b -= 20; a[i].b ^= 3; a[i].u += 10; a[i].u >>= 1; a[i].s++; --a[i].b; a[i].u--; ++a[i].s; a[i].l += a[i].s;
  r = a[i].s + a[i].b + a[i].u; }
