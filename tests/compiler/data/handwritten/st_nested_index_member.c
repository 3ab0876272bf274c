/* Uses array elements and members as indexes: tab[3].v + tab[1].n + tab[1].v is 300 + 2 + 100 =
   402. */
typedef struct { short v; byte n; } E;
E tab[4];
short idx[4] = {3, 1, 0, 2};
short r; short i;
task main() {
  for (i = 0; i < 4; i++) { tab[i].v = i * 100; tab[i].n = i + 1; }
  r = tab[idx[0]].v + tab[idx[1]].n + tab[tab[0].n].v;
}
