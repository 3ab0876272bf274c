/* Copies a struct into elements by constant and computed index; arr[2].a becomes 12 while arr[1].a
   stays 11. */
typedef struct { short a; long b; } S;
S arr[3]; S one;
short i;
task main() {
  one.a = 11; one.b = -70000;
  arr[1] = one;
  i = 2; arr[i] = arr[1]; arr[i].a += 1;
}
