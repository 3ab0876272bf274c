/* Adds to v before moving x, so x gains the new speed; x ends at 30 and v at 0. */
typedef struct { short x; short v; } Body;
Body bd; short t;
inline void step(short a) { bd.v += a; bd.x += bd.v; }
task main() { for (t = 0; t < 5; t++) step(2); step(-10); }
