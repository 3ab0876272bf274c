/* Counts an unsigned byte down to 0 without wrapping; n is 10 and s 55. */
unsigned byte u; short n; short s;
task main() { for (u = 10; u > 0; u--) { n++; s += u; } }
