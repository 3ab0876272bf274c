/* Combines members of different widths in logic; 65536 must count as nonzero for r1, and each
   result is 1. */
typedef struct { short s; long l; unsigned byte u; } Q;
Q q[2]; short i = 1; short r1, r2, r3;
task main() { q[1].l = 65536; q[1].u = 0; q[1].s = -4; r1 = q[i].l && q[i].s; r2 = q[i].u || q[i].l > 65535; r3 = !q[i].u && !(q[i].l - 65536); }
