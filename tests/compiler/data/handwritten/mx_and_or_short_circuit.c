/* Counts calls to show short-circuiting: each expression is settled by its first operand, so calls
   ends at 2. */
short calls; short r1, r2;
short hit(short v) { calls++; return v; }
task main() { r1 = hit(0) && hit(1); r2 = hit(1) || hit(0); }
