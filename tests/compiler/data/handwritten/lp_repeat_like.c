/* Steps a byte by 7 until it reaches 105, still within range, after 15 passes. */
short cnt; byte b = 0;
task main() { while (b < 100) { b += 7; cnt++; } }
