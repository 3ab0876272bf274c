/* Runs Euclid's algorithm inline, saving b before the remainder replaces it; 1071 and 462 give 21. */
inline short gcd(short a, short b) { while (b != 0) { short t = b; b = a % b; a = t; } return a; }
short r;
task main() { r = gcd(1071, 462); }
