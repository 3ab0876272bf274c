/* Breaks only the inner loop once j passes i, giving 1 + 2 + 3 + 4 + 5 = 15 hits. */
short i, j, hits;
task main() { for (i = 0; i < 5; i++) { for (j = 0; j < 5; j++) { if (j > i) break; hits++; } } }
