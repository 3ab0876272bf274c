/* Assigns a whole struct through a reference, so y receives 3 and 77777 from x. */
typedef struct { short a; long b; } S;
S x, y;
void cp(S &d) { d = x; }
task main() { x.a = 3; x.b = 77777; cp(y); }
