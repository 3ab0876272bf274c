/* Swaps elements from both ends inward; two passes suffice because the middle of five stays put. */
long a[5] = {1, 20000, 300000, -4, 5}; short i; long t;
task main() { for (i = 0; i < 2; i++) { t = a[i]; a[i] = a[4 - i]; a[4 - i] = t; } }
