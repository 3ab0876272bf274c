/* Counts each value by using it as an index, so data must stay below 10; 1, 3 and 5 occur twice. */
unsigned byte data[10] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3}; short hist[10]; short i;
task main() { for (i = 0; i < 10; i++) hist[data[i]]++; }
