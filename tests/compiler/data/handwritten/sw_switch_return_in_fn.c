/* Returns straight from the cases, so no breaks are needed; unmatched values reach the final
   return 0. */
short kind(short v) { switch (v) { case 1: return 10; case 2: return 20; } return 0; }
short r1, r2, r3;
task main() { r1 = kind(1); r2 = kind(2); r3 = kind(5); }
