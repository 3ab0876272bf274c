/* Nests a conditional in either arm: r1 takes 2 through the true arm, r2 takes 20 through the
   false arm. */
short a = 5, b = -5; short r1, r2;
task main() { r1 = a > 0 ? (b > 0 ? 1 : 2) : 3; r2 = a < 0 ? 10 : b < 0 ? 20 : 30; }
