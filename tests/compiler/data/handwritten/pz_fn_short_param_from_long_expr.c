/* Narrows 100005 to -31067 on entry to f, so the increment returns -31066. */
long l = 100000; short r;
short f(short p) { p += 1; return p; }
task main() { r = f(l + 5); }
