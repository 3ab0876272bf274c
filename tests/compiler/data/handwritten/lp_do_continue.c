/* Sends continue to the loop test, not past it; odd ends at 8 and even at 56. */
short i, odd, even;
task main() { do { i++; if (i & 1) { odd++; continue; } even += i; } while (i < 15); }
