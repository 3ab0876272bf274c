/* Evaluates nested element indexes as call arguments of differing widths. */
long a[4] = {2, 100000, -70000, 1}; short sa[3] = {1, -300, 2}; byte ba[2] = {-5, 1}; long r; long q; short t;
long pick(short c, long x, long y) { return c ? x : y; }
long sum4(byte b, short s, long l, long m) { return b + s + l - m; }
inline short isbig(long x, short s) { return x > 65536 && s < 0; }
/* a[a[3]] is 100000, so pick gets 1 and returns -70000 + 100000 = 30000. */
task main() { r = pick(a[a[3]] > 70000, a[a[0]] + 100000, -100000); q = sum4(ba[ba[1]], sa[sa[0]], a[sa[2]] * 3, 100001); t = isbig(a[sa[0]], sa[ba[1]]) + isbig(a[a[0]] - 65536, sa[a[3]]); }
