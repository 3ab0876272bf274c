/* Fills the Fibonacci sequence; the first two entries must be set before the loop. */
short fib[10]; short i;
short next(short a, short b) { return a + b; }
task main() { fib[0] = 0; fib[1] = 1; for (i = 2; i < 10; i++) fib[i] = next(fib[i - 1], fib[i - 2]); }
