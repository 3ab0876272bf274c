/* Narrows a long inside an index: 65537 selects element 1, 65538 element 2. */
long L = 65537; short a[4] = {5, 6, 7, 8}; short r;
task main() { r = a[(short)L] + a[(byte)(L + 1)]; }
