/* Tests a signed byte member in a branch and as a value; -1 makes both results 1. */
typedef struct { short s; byte b; } Q;
Q q[2]; short i = 1; short r1, r2;
task main() { q[1].b = -1; if (q[i].b < 0) r1 = 1; else r1 = 2; r2 = q[i].b < 0; }
