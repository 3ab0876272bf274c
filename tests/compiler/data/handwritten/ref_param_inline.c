/* Updates globals through inline references, each at its own width: g is 26, L 399999, b 122, and
   u wraps to 5. */
short g = 10; long L = 100000; byte b = 5; unsigned byte u = 250;
inline void bump(short &r) { r += 3; r *= 2; }
inline void lbump(long &r) { r <<= 2; r -= 1; }
inline void bb(byte &r) { r ^= 0x7F; }
inline void ub(unsigned byte &r) { r += 10; r++; }
task main() { bump(g); lbump(L); bb(b); ub(u); }
