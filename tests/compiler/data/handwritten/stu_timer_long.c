/* Adds 1234 until reaching 100000, checking before each step; 82 laps bring elapsed to 101188. */
long elapsed; short laps;
task main() { while (elapsed < 100000) { elapsed += 1234; laps++; } }
