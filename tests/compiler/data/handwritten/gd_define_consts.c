/* Sizes and fills an array from macros; r is 20 * 10000 = 200000. */
#define N 5
#define SCALE (1000 * 10)
long r; short a[N];
task main() { short i; for (i = 0; i < N; i++) a[i] = i * N; r = (long)a[N - 1] * SCALE; }
