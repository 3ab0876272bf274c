/* An unsigned byte member must widen without sign: r is 200, l 100200. */
typedef struct { unsigned byte u; short s; } Q;
Q q[2]; short i = 1; short r; long l;
task main() { q[1].u = 200; q[1].s = 1; r = q[i].u; l = q[i].u + 100000; }
