/* Copies s2 into s1 by value, so s1.a stays 3 after s2.a is cleared. */
typedef struct { short a; long b; byte c; } S;
S s1, s2;
task main() { s2.a = 3; s2.b = 150000; s2.c = -9; s1 = s2; s2.a = 0; }
