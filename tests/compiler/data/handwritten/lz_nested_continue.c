/* Counts unequal index pairs, skipping row 2 and columns above 4, so cnt ends at 21. */
short i, j, cnt;
task main() { for (i = 0; i < 6; i++) { if (i == 2) continue; for (j = 0; j < 6; j++) { if (j == i) continue; if (j > 4) break; cnt++; } } }
