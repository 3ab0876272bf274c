/* Swaps while shifting a right by three; (1000, 7) becomes (7, 125), then (125, 0), returning 125. */
short f(short a, short b) { short t; while (b != 0) { t = b; b = a >> 3; a = t; } return a; }
short r;
task main() { r = f(1000, 7); }
