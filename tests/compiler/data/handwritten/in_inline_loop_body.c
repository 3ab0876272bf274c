/* Sums n down to 1 on an inline copy; r is 55 + 6. */
short r;
inline short tri(short n) { short s = 0; while (n > 0) { s += n; n--; } return s; }
task main() { r = tri(10) + tri(3); }
