/* Swaps through references, saving p before it is overwritten; a, b become 9, 3 and x, y become
   70000, -5. */
short a = 3, b = 9; long x = -5, y = 70000;
void swap(short &p, short &q) { short t = p; p = q; q = t; }
void lswap(long &p, long &q) { long t = p; p = q; q = t; }
task main() { swap(a, b); lswap(x, y); }
