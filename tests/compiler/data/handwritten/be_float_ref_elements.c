/* Scales floats in place through references: fa[1] goes 2.5, 7.5, 8 and f ends at -1.75. */
float fa[3] = {1.5, 2.5, -4}; float f = 2; short i = 1; short r;
void scale(float &x, short k) { x *= k; x += 0.5; }
inline void half(float &x) { x /= 2; }
task main() { scale(fa[i], 3); scale(f, -2); half(fa[i + 1]); half(f); r = fa[i] + f; }
