/* Passes g both by reference and by value; b stays 6 while a changes, so g ends at 18. */
short g = 6; short r;
void f(short &a, short b) { a += b; a += b; }
task main() { f(g, g); r = g; }
