/* Tests v against member bounds; both results are 1, as 50 lies within 10 to 100 and exceeds 40. */
typedef struct { short lo; short hi; } R;
R rg; short v = 50; short ok, outside;
task main() { rg.lo = 10; rg.hi = 100; ok = v >= rg.lo && v <= rg.hi; outside = v < rg.lo || v > 40; }
