/* Uses elements as indexes; map[0] is 4 and map[4] is 2, so r2 is 70. */
short map[5] = {4, 0, 3, 1, 2}; short v[5] = {50, 60, 70, 80, 90}; short r1, r2, r3;
task main() { r1 = v[map[0]]; r2 = v[map[map[0]]]; r3 = map[v[0] / 25]; }
