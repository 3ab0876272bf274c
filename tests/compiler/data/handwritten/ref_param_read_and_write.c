/* Reads and writes total through acc, adding the squares of 1 to n; total ends at 55. */
short total; short n = 5;
void addto(short &acc, short v) { acc = acc + v * v; }
task main() { short k; for (k = 1; k <= n; k++) addto(total, k); }
