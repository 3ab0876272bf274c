/* Places default before case 3, yet 3 still reaches its own case; r becomes {1, 2, 2, 3}. */
short r[4]; short i;
task main() { for (i = 0; i < 4; i++) switch (i) { case 0: r[i] = 1; break; default: r[i] = 2; break; case 3: r[i] = 3; } }
