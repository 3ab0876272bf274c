/* Sums byte arrays nested in an array of structs; the unsigned elements and s total 645. */
typedef unsigned byte U8;
typedef struct { U8 v[2]; short s; } B;
B bs[2]; short tot;
task main() { bs[0].v[0] = 255; bs[0].v[1] = 254; bs[1].v[0] = 128; bs[1].v[1] = 1; bs[1].s = 7; tot = bs[0].v[0] + bs[0].v[1] + bs[1].v[0] + bs[1].v[1] + bs[1].s; }
