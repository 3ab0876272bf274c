/* A signed byte indexes the array directly and after subtraction: 7 + 9 gives 16. */
typedef byte S8;
S8 idx = 2; short a[4] = {9, 8, 7, 6}; short r;
task main() { r = a[idx] + a[idx - 2]; }
