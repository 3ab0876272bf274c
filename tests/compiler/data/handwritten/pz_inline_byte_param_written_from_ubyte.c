/* Narrows arguments before the inline bodies change them: 200 becomes -56, then -55; -1 becomes
   255, then 254. */
unsigned byte u = 200; short r1, r2;
inline short fb(byte v) { v += 1; return v; }
inline short fu(unsigned byte v) { v -= 1; return v; }
task main() { r1 = fb(u); r2 = fu(-1); }
