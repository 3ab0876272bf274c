/* Increments elements through references with constant and computed indexes, leaving arr as {2, 2,
   4, 5}. */
short arr[4] = {1, 2, 3, 4}; short i = 2;
void inc(short &r) { r++; }
task main() { inc(arr[0]); inc(arr[i]); inc(arr[i + 1]); }
