/* Updates two long elements by reference; a[1] goes 100000, 200000, 68928 and a[2] ends at -4464,
   so t is 64464. */
long a[4] = {2, 100000, -70000, 1}; short r; long t;
void adj(long &x, long &y) { if (x > 99999 && y < -69999) { x += 100000; y -= 65536; } else x = 1; }
short both(long &x, long &y) { return x == 200000 || y == -135536; }
inline void iadj(long &x) { x = x > 150000 ? x - 131072 : x + 131072; }
task main() { adj(a[a[3]], a[a[0]]); r = both(a[a[3]], a[a[0]]); iadj(a[a[3]]); iadj(a[a[0]]); t = a[1] + a[2]; }
