/* Wraps typedef'd unsigned elements both ways: a3[1] falls from 0 to 254, a3[2] passes 255 to 4,
   so r = 258. */
typedef unsigned byte TU;
TU a3[4]; short i = 1; short r;
task main() { a3[1]--; a3[i] -= 1; a3[i + 1] += 250; a3[2] += 10; r = a3[1] + a3[2]; }
