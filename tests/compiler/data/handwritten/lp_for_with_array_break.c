/* Searches for the first zero and stops there, leaving pos at 5; -1 would mean none. */
short a[8] = {3, 7, 1, 9, 4, 0, 5, 2}; short pos = -1; short i;
task main() { for (i = 0; i < 8; i++) { if (a[i] == 0) { pos = i; break; } } }
