/* Squares and sums coordinates in long, because 200 * 200 = 40000 exceeds a short; results are 25,
   16900 and 62500. */
typedef struct { short x; short y; } P;
P pts[3]; long d[3]; short i;
task main() { pts[0].x = 3; pts[0].y = 4; pts[1].x = -120; pts[1].y = 50; pts[2].x = 200; pts[2].y = -150;
  for (i = 0; i < 3; i++) d[i] = (long)pts[i].x * pts[i].x + (long)pts[i].y * pts[i].y; }
