/* Ramps by 15 up to a cap of 100; p peaks at 105 before the cap, which still fits a byte. */
short speed[10]; short i; byte p;
task main() { p = 0; for (i = 0; i < 10; i++) { p += 15; if (p > 100) p = 100; speed[i] = p; } }
