/* Puts the smallest remaining value at i on each pass; unsigned comparison places 200 and 255
   last. */
unsigned byte a[5] = {200, 10, 255, 0, 128}; short i, j; unsigned byte t;
task main() { for (i = 0; i < 4; i++) for (j = i + 1; j < 5; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t; } }
