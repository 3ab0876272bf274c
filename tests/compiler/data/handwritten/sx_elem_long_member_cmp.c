/* Compares a long member at full width: 70000 exceeds 65536, and the unset s is 0, so both results
   are 1. */
typedef struct { short s; long l; } R;
R t[2]; short i = 1; short c1, c2;
task main() { t[1].l = 70000; c1 = t[i].l > 65536; c2 = t[i].l == 70000 && t[i].s == 0; }
