/* Scales readings to percent; the long cast matters because 1023 * 100 exceeds a short. Results
   are 0, 50, 100, 29. */
short raw[4] = {0, 512, 1023, 300}; short pct[4]; short i;
task main() { for (i = 0; i < 4; i++) pct[i] = (long)raw[i] * 100 / 1023; }
