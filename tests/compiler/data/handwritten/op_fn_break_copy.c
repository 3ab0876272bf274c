/* Finds the largest i below 10 whose square fits in x; f(50) gives 7, negative x gives -1. */
short f(short x) { short last = -1, i; for (i = 0; i < 10; i++) { if (i * i > x) break; last = i; } return last; }
short r;
task main() { r = f(50); }
