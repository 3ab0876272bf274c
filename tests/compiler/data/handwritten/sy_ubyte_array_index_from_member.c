/* Unsigned byte members serve as array indexes: tab[3] + tab[2] gives 70. */
typedef struct { unsigned byte k; short pad; } K;
K ks[2]; short tab[4] = {10, 20, 30, 40}; short r; short i = 1;
task main() { ks[1].k = 3; r = tab[ks[1].k] + tab[ks[i].k - 1]; }
