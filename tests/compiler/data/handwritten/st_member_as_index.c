/* Indexes an array by a struct member: elements 3 and 2 add up to r = 99994. */
typedef struct { short k; long val; } KV;
KV kv; long arr[5]; long r;
task main() {
  kv.k = 3;
  arr[kv.k] = 99999; arr[kv.k - 1] = -5;
  r = arr[kv.k] + arr[kv.k - 1];
}
