/* Increments before continue so the loop always advances; s sums multiples of 5 to 27500. */
short i; long s;
task main() { while (i < 50) { i++; if (i % 5) continue; s += i * 100; } }
