/* A long variable indexes a long array, directly and after subtraction: r is 200000. */
typedef long L;
L arr[3] = {100000, 200000, 300000}; L i = 2; L r;
task main() { r = arr[i] - arr[i - 2]; }
