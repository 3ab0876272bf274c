/* Copies a short-and-byte struct between variables and elements; arr[0] and arr[2] receive x,
   arr[1] is untouched. */
typedef struct { short a; byte b; } S;
S x, y; S arr[3]; short i = 2;
task main() { x.a = -5; x.b = -7; y = x; arr[i] = x; arr[0] = arr[i]; }
