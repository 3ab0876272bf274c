/* Bubbles the largest remaining value to the end on each pass, so the inner range can shrink by i. */
short a[6] = {5, -3, 9, 0, 2, 7}; short i, j, t;
task main() { for (i = 0; i < 5; i++) for (j = 0; j < 5 - i; j++) if (a[j] > a[j + 1]) { t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; } }
