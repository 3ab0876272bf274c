/* Steps a Fibonacci pair n times; t holds the sum until a has taken old b. Results are 55 and
   6765. */
short fib(short n) { short a = 0, b = 1, t; while (n > 0) { t = a + b; a = b; b = t; n--; } return a; }
short r1, r2;
task main() { r1 = fib(10); r2 = fib(20); }
