/* The loop ends only because k wraps from 255 to 0; cnt reaches 10. */
typedef unsigned byte U8;
short cnt;
task main() { U8 k; for (k = 250; k != 4; k++) cnt++; }
