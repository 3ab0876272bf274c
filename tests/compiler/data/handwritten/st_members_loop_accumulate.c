/* Fills signed byte members no further than -80 and 100, then sums them: s1 is -200, s2 is -15000. */
typedef struct { byte lo; byte hi; } Pair;
Pair ps[5]; short i; short s1; long s2;
task main() { for (i = 0; i < 5; i++) { ps[i].lo = -i * 20; ps[i].hi = i * 25; } for (i = 0; i < 5; i++) { s1 += ps[i].lo; s2 += ps[i].hi * ps[i].lo; } }
