// Students' grades looked up through a table of indexes, under the default bounds check.
short grade[5] = {70, 85, 92, 60, 77};
short order[5] = {3, 0, 4, 1, 2};
long points[5] = {100000, 200000, 300000, 400000, 500000};
typedef struct { short who; short bonus; } Entry;
Entry entries[3];
short best;
short lowest;
long sum;
short bonus;
task main() {
  short i;
  entries[0].who = 2; entries[1].who = 4; entries[2].who = 0;
  entries[0].bonus = 1; entries[1].bonus = 2; entries[2].bonus = 3;
  lowest = grade[order[0]];
  best = grade[order[4]];
  for (i = 0; i < 5; i++) {
    sum += points[order[i]] / (i + 1);
    grade[order[i]] += i;
  }
  for (i = 0; i < 3; i++)
    bonus += grade[entries[i].who] * entries[i].bonus;
}
