/* Skips multiples of 3 and breaks at 22, leaving sum at 147 and last at 20. */
short sum, i, last;
task main() { for (i = 0; i < 100; i++) { if (i % 3 == 0) continue; if (i > 20) break; sum += i; last = i; } }
