/* Adds a until b reaches 50, with c one step behind; f(7) returns 56 + 49 = 105. A start of zero
   would never end. */
short f(short a) { short b = a; short c; while (b < 50) { c = b; b = c + a; } return b + c; }
short r;
task main() { r = f(7); }
