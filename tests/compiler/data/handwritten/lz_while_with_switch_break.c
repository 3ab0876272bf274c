/* Counts by i & 3; the continue inside the switch restarts the while loop, leaving a = 2 and b =
   5. */
short i, a, b;
task main() { while (i < 10) { i++; switch (i & 3) { case 0: a++; break; case 1: continue; default: b++; } if (i == 9) break; } }
