/* Uses continue inside a switch to reach the next loop pass, so multiples of three skip evens;
   both counts are 4. */
short i, evens, threes;
task main() { for (i = 0; i < 12; i++) { switch (i % 3) { case 0: threes++; continue; default: break; } if (i % 2 == 0) evens++; } }
