/* Limits v to the range lo to hi, which needs lo <= hi; results are 100, -100 and 7. */
inline short clamp(short v, short lo, short hi) { if (v < lo) v = lo; if (v > hi) v = hi; return v; }
short r1, r2, r3;
task main() { r1 = clamp(150, -100, 100); r2 = clamp(-500, -100, 100); r3 = clamp(7, -100, 100); }
