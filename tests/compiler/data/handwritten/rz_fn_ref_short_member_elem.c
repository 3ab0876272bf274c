/* Updates a short member after a byte by reference: 10 - 300 is -290, and dividing by 7 leaves
   -41. */
typedef struct { byte b; short s; } S;
S arr[2]; short i = 1;
void f(short &a) { a -= 300; a /= 7; }
task main() { arr[1].s = 10; f(arr[i].s); }
