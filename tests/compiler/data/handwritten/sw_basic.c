/* Shares one body between cases 1 and 2 and sends 3 to default, giving {10, 20, 20, -1, 40}. */
short r[5]; short i;
task main() { for (i = 0; i < 5; i++) { switch (i) { case 0: r[i] = 10; break; case 1: case 2: r[i] = 20; break; case 4: r[i] = 40; break; default: r[i] = -1; break; } } }
