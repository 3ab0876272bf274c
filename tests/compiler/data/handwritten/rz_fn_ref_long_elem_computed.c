/* Binds the reference to arr[2], since 5 % 3 is 2; 3 * 100000 + 7 gives 300007. */
long arr[3] = {1, 2, 3}; short i = 5;
void f(long &a) { a *= 100000; a += 7; }
task main() { f(arr[i % 3]); }
