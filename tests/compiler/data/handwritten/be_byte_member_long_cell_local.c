/* Combines unsigned byte members with long cells and long members, one of them updated by
   reference. */
typedef struct { unsigned byte u; long l; byte z[2]; long m; } S;
S a[3]; long la[3] = {100000, -70000, 3}; short i = 1; short j = 2; short r0; long r1; long r2;
void f(long &x) { x += 2; x++; }
task main() { short k = 2; a[1].u = 200; a[2].u = 7; a[2].m = 70000; a[0].m = -9;
  /* 70000 % 5 leaves 0, so f later turns a[j].m into 3. */
  r0 = la[i] | a[i].u; r1 = la[k] + a[k].u * 100000; a[j].m %= 5; a[0].u /= 5; a[j].u |= a[0].m >> 1; f(a[j].m); r2 = a[k].u + a[i].u; }
