/* Mixes initialised globals of four types; r1 is 100 - 100 + 200 = 200. */
short base = 4 * 25; long scaled = 1000 * 1000; byte neg = -1 * 100; unsigned byte hi = 2 * 100;
short r1; long r2;
task main() { r1 = base + neg + hi; r2 = scaled / base; }
