/* Divides nested long elements; 1000000 % 300000 leaves 100000 and -7000000 / 100000 gives -70. */
long a[4] = {2, 1000000, -7000000, 1}; short i = 1; long r; long q; long t; long u;
task main() { r = a[a[3]] % 300000; q = a[a[0]] / 100000; t = (a[a[3]] % 70000) + a[a[0]] % -65537; u = a[a[3]] * 3 / 100000 + 131072; }
