/* Tests b before decrementing it, so r sums 9 down to 0 and b ends at -1. */
byte b = 10; short r;
task main() { while (b-- > 0) r += b; }
