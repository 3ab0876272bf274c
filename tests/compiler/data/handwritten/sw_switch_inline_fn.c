/* Starts r at 0 so an unmatched value such as 5 returns 0; 1 and 2 give 10 and 20. */
inline short kind(short v) { short r = 0; switch (v) { case 1: r = 10; break; case 2: r = 20; break; } return r; }
short r1, r2, r3;
task main() { r1 = kind(1); r2 = kind(2); r3 = kind(5); }
