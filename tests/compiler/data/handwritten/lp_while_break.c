/* Halves even n and maps odd n to 3n + 1 until 1; n must be long, as values outgrow a short. */
long n = 27; short steps;
task main() { while (1) { if (n == 1) break; if (n % 2) n = 3 * n + 1; else n /= 2; steps++; } }
