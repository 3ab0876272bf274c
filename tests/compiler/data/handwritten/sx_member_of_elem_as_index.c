/* Indexes through one and two levels of members: v[3] + v[2] is 44 + 33 = 77. */
typedef struct { short k; } K;
K ks[3]; short v[4] = {11, 22, 33, 44}; short r;
task main() { ks[0].k = 3; ks[1].k = 0; ks[2].k = 2; r = v[ks[0].k] + v[ks[ks[2].k].k]; }
