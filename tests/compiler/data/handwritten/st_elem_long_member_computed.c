/* Reaches long members by computed index: 5 % 3 picks q[2], 6 % 3 picks q[0], and r is 123455. */
typedef struct { short x; long y; } P;
P q[3]; short i = 5; long r;
task main() { q[i % 3].y = 123456; q[(i + 1) % 3].y = -1; r = q[2].y + q[0].y; q[i & 1].x = 9; }
