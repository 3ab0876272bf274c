/* Switches on an array element whose index is masked: 6 & 3 is 2, so r is 22. */
long a[4] = {0, 1, 2, 3}; short i = 6; short r;
task main() { switch (a[i & 3]) { case 2: r = 22; break; case 0: r = 11; break; } }
