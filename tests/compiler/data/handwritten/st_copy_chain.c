/* Chains assignments right to left; changing b.y to 9 afterwards leaves c.y at -2. */
typedef struct { long x; short y; } C;
C a, b, c;
task main() { a.x = 1234567; a.y = -2; c = b = a; b.y = 9; }
