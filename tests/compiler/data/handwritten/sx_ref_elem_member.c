/* Binds references to members of computed elements, writing arr[2].a and arr[1].b only. */
typedef struct { short a; long b; } S;
S arr[3]; short i = 2;
void seta(short &r) { r = 42; }
void setb(long &r) { r = -99999; }
task main() { seta(arr[i].a); setb(arr[i - 1].b); }
