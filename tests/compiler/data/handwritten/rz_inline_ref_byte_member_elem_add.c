/* Updates a byte member through an inline reference; 10 goes to 110, then 107, within a byte's
   range. */
typedef struct { short s; byte b; } S;
S arr[2]; short i = 1;
inline void f(byte &a) { a += 100; a -= 3; }
task main() { arr[1].b = 10; f(arr[i].b); }
