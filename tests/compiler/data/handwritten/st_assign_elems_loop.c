/* Copies whole elements in reverse order, so dst[0] receives src[2] with v = 3 and w = 300000. */
typedef struct { short v; long w; } S;
S src[3]; S dst[3]; short i;
task main() { for (i = 0; i < 3; i++) { src[i].v = i + 1; src[i].w = (i + 1) * 100000; } for (i = 0; i < 3; i++) dst[2 - i] = src[i]; }
