/* Swaps the first and last elements through a struct temporary, so scores run 50000, 100000,
   150000. */
typedef struct { short id; long score; } Pl;
Pl ps[3]; Pl tmp; short i;
task main() { for (i = 0; i < 3; i++) { ps[i].id = i; ps[i].score = (3 - i) * 50000; } tmp = ps[0]; ps[0] = ps[2]; ps[2] = tmp; }
