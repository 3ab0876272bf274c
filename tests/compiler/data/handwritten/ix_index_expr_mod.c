/* Adds 0 to 19 into seven slots by remainder; r is 19 - 21 = -2. */
short a[7]; short i; short r;
task main() { for (i = 0; i < 20; i++) a[i % 7] += i; r = a[6] - a[0]; }
