/* Uses long call results in conditions and sums; at(3) is 100000 and at(0) is -70000, so r is
   -170000. */
long a[4] = {2, 100000, -70000, 1}; long r; long q; short t;
long at(short k) { return a[a[k]]; }
long wide(long x) { return x * 65536; }
task main() { r = at(3) > 65536 ? at(0) - 100000 : wide(at(3)); q = wide(2) + (at(3) == 100000 ? at(0) : 7); t = at(3) > at(0) && wide(1) == 65536 || at(0) > 0; }
