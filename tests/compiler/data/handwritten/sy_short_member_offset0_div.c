/* Signed division truncates toward zero: -30 / 4 gives -7, whose remainder by 3 is -1. */
typedef struct { short s; byte b; } Q;
Q q[2]; short i = 1;
task main() { q[1].s = -30; q[i].s /= 4; q[i].b = q[i].s % 3; }
