/* The member widens before the addition, so r is 256 instead of wrapping to 0. */
typedef unsigned byte U8;
typedef struct { short s; U8 u; } R;
R t[2]; short i = 1; short r;
task main() { t[1].u = 255; r = t[i].u + 1; }
