/* Multiplies before decrementing, so the body runs once even for n = 0; here f becomes 120. */
short n = 5; long f = 1;
task main() { do { f *= n; } while (--n > 0); }
