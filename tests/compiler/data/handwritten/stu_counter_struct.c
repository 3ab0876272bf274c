/* Updates one of two elements per call; element 0 ends with count 4 and ticks 1440, element 1 with
   2 and 720. */
typedef struct { short count; long ticks; byte dir; } Enc;
Enc enc[2]; short k;
void tick(short n) { enc[n].count++; enc[n].ticks += 360; enc[n].dir = n ? -1 : 1; }
task main() { for (k = 0; k < 5; k++) tick(k & 1); tick(0); }
