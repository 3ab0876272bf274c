/* Multiplies signed array members by id and sums them: (10 - 20 + 30) * 7 = 140. */
typedef struct { short id; byte w[3]; long total; } M;
M m;
short k;
task main() {
  m.id = 7; m.w[0] = 10; m.w[1] = -20; m.w[2] = 30;
  for (k = 0; k < 3; k++) m.total += m.w[k] * m.id;
}
