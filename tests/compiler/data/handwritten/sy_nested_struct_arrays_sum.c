/* Whole structs are copied in reverse order; r sums to 560000 in long arithmetic. */
typedef struct { short v; long w; } E;
E a[3]; E b[3]; short i; long r;
task main() { for (i = 0; i < 3; i++) { a[i].v = i + 1; a[i].w = 70000 * i; b[2 - i] = a[i]; } for (i = 0; i < 3; i++) r += b[i].w * b[i].v; }
