/* Sets one flag bit per nonzero entry, then counts them: bits 0, 2, 3 and 6 make 77, cnt 4. */
unsigned byte flags; short bits[8] = {1, 0, 1, 1, 0, 0, 1, 0}; short i; short cnt;
task main() { for (i = 0; i < 8; i++) if (bits[i]) flags |= 1 << i; for (i = 0; i < 8; i++) if (flags & (1 << i)) cnt++; }
