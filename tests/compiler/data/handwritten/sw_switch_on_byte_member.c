/* Reads the byte member with its sign, so -2 matches its case and r is 5. */
typedef struct { byte m; short x; } S;
S s; short r;
task main() { s.m = -2; switch (s.m) { case -2: r = 5; break; default: r = 6; } }
