/* Accumulates into tot through a long reference, adding 10 to 100 in steps of ten for 550. */
void addlong(long &acc, short v) { acc += v * 10; }
long tot; short i;
task main() { for (i = 1; i <= 10; i++) addlong(tot, i); }
