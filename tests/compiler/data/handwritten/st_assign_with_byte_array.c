/* Copies a struct whole, carrying the three-byte array and the short after it into b. */
typedef struct { byte n; byte w[3]; short t; } S;
S a, b;
task main() { a.n = 1; a.w[0] = -1; a.w[1] = -2; a.w[2] = -3; a.t = 999; b = a; }
