/* Copies an element into a local struct before reading it: -7 + 123456 = 123449. */
typedef struct { byte a; long b; } S;
S arr[2]; long r;
task main() { S t; arr[1].a = -7; arr[1].b = 123456; t = arr[1]; r = t.a + t.b; }
