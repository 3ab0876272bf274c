/* Modifies and reads bytes through references, wrapping at each type's limits: 250 + 11 becomes 5
   unsigned, while -128 - 4 becomes 124 signed. */
unsigned byte ua[4] = {250, 1, 128, 0}; byte ba[4] = {-128, 127, 5, -1}; short i = 1; short r; short q;
void incu(unsigned byte &x) { x += 10; x++; }
void decb(byte &x) { x -= 3; x--; }
short readu(unsigned byte &x) { return x * 2; }
short readb(byte &x) { return x - 1; }
task main() { incu(ua[0]); incu(ua[i + 1]); decb(ba[0]); decb(ba[i]); r = readu(ua[i - 1]) + readb(ba[i - 1]); q = readu(ua[3]) + readb(ba[3]); }
