/* Runs Euclid's algorithm directly on globals, leaving a = 21, b = 0 and t = 21. */
short a = 1071, b = 462, t;
task main() { while (b != 0) { t = b; b = a % b; a = t; } }
