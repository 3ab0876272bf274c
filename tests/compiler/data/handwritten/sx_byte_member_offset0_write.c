/* Updates the first byte of a computed element from -1 to 4, leaving the neighbouring b at 1000. */
typedef struct { byte a; short b; } Q;
Q q[2]; short i = 1;
task main() { q[1].b = 1000; q[i].a = -1; q[i].a += 5; }
