/* Switches on long values that need full-width case labels; r becomes 1 and q 2, then the last
   switch adds 20. */
long a[4] = {2, 100000, -70000, 1}; short i = 1; short r; short q; long t;
task main() { switch (a[a[3]] + 1) { case 100001: r = 1; break; case -70000: r = 2; break; default: r = 3; }
  switch (a[a[0]]) { case 100000: q = 1; break; case -70000: q = 2; break; case 5: q = 4; break; }
  t = a[a[3]]; switch (t) { case 65536: r += 10; break; case 100000: r += 20; } }
