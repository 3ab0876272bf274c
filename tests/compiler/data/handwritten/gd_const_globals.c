/* Uses constant globals in expressions, giving r 21 and q 100000. */
const short K = 7; const long BIG = 100000 * 7; short r; long q;
task main() { r = K * 3; q = BIG / K; }
