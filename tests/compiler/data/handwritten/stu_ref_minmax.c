/* Narrows lo and raises hi through references; the opposite starting values let the first sample
   replace both. */
void mm(short v, short &lo, short &hi) { if (v < lo) lo = v; if (v > hi) hi = v; }
short lo = 1000, hi = -1000; short vals[5] = {5, -9, 17, 3, 0}; short i;
task main() { for (i = 0; i < 5; i++) mm(vals[i], lo, hi); }
