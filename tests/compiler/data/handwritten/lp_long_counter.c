/* Counts with a long beyond short range; 60000 to 69000 makes ten passes. */
long l; short n;
task main() { for (l = 60000; l < 70000; l += 1000) n++; }
