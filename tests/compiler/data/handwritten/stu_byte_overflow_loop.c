/* Detects wrap by the sign turning negative after 127; that happens once, and b ends at 12. */
byte b = 120; short wraps; short i;
task main() { for (i = 0; i < 20; i++) { b++; if (b < 0) { wraps++; b = 0; } } }
