/* Writes through indexes read from the same array: a[0] becomes 5 and a[3] becomes 10. */
short a[4] = {1, 2, 3, 0};
task main() { a[a[3]] = a[a[0]] + a[a[1]]; a[a[2]] += 10; }
