/* Increments before testing, so n sums 1 to 9 and reaches 45. */
short i = 0; short n = 0;
task main() { while (++i < 10) n += i; }
