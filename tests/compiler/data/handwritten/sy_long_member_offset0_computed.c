/* Reads a long first member through a computed index: -200000 + 9 gives -199991, and c is 1. */
typedef struct { long l; byte b; } Q;
Q q[2]; short i = 1; long r; short c;
task main() { q[1].l = -100000; q[1].b = 9; r = q[i].l * 2 + q[i].b; c = q[i].l < 0; }
