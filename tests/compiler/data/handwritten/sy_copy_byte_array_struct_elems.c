/* Copies structs holding only a byte array, crossing the indexes: dst[1] gets {1, -2, 3}, dst[0]
   gets {0, 0, -9}. */
typedef struct { byte w[3]; } W;
W src[2]; W dst[2]; short i = 1, j = 0;
task main() { src[0].w[0] = 1; src[0].w[1] = -2; src[0].w[2] = 3; src[1].w[2] = -9; dst[i] = src[j]; dst[j] = src[i]; }
