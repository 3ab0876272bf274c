/* Adds a short and a byte member of a computed element with signs kept: -2 + -3 = -5. */
typedef struct { short a; byte b; } Q;
Q q[2]; short i = 1; long r;
task main() { q[1].a = -2; q[1].b = -3; r = q[i].a + q[i].b; }
