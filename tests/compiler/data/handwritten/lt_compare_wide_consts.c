/* Compares nested elements with constants beyond short range; the loop then lowers a[1] from
   100000 to 99997. */
long a[4] = {2, 100000, -70000, 1}; short i = 1; short r; short q; short t; short u; short w;
task main() { r = a[a[3]] == 100000; q = a[a[0]] < -65536; t = 100000 <= a[a[3]]; u = a[a[3]] - 1 > 99998; w = a[a[0] - 1] + a[a[3] + 1] == 30000;
  while (a[a[3]] > 99997) a[a[3]]--; }
