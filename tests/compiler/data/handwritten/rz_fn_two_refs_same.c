/* Binds both references to g, so b sees a's increment: (5 + 1) * 3 = 18. */
short g = 5;
void f(short &a, short &b) { a += 1; b *= 3; }
task main() { f(g, g); }
