/* Ternaries pick members at a run-time index: r1 takes 100000, r2 200. */
typedef struct { short s; long l; unsigned byte u; } Q;
Q q[2]; short i = 1; long r1; short r2;
task main() { q[1].l = 100000; q[1].u = 200; q[1].s = -4; r1 = q[i].s < 0 ? q[i].l : q[i].u; r2 = q[i].u > 100 ? q[i].u : q[i].s; }
