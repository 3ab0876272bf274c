/* Reads an unsigned member as 250, not -6, and multiplies it in long to get 250000. */
typedef struct { unsigned byte u; short s; } R;
R t[2]; short i = 1; short r1; long r2;
task main() { t[1].u = 250; r1 = t[i].u; r2 = t[i].u * (long)1000; }
