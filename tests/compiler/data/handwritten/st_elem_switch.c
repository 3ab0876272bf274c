/* Switches on one member of each element and writes another; modes 1, 2 and 7 give 10, 20 and -1. */
typedef struct { short mode; short out; } St;
St st[3]; short i;
task main() {
  st[0].mode = 1; st[1].mode = 2; st[2].mode = 7;
  for (i = 0; i < 3; i++) {
    switch (st[i].mode) { case 1: st[i].out = 10; break; case 2: st[i].out = 20; break; default: st[i].out = -1; }
  }
}
