/* Writes both members through a struct reference, so g itself holds 8 and 88888 afterwards. */
typedef struct { short a; long b; } S;
S g;
void setit(S &s) { s.a = 8; s.b = 88888; }
task main() { setit(g); }
