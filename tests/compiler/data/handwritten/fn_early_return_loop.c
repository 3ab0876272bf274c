/* Returns the first i below 10 whose square reaches v, else -1; 50 gives 8. */
short find(short v) { short i; for (i = 0; i < 10; i++) { if (i * i >= v) return i; } return -1; }
short r1, r2;
task main() { r1 = find(50); r2 = find(1000); }
