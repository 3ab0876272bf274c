/* Unsigned byte members widen before arithmetic: b is 25500 and r 25883. */
typedef unsigned byte U8; typedef long L;
typedef struct { U8 a; L b; U8 c; } S;
S s; long r;
task main() { s.a = 255; s.c = 128; s.b = s.a * 100; r = s.a + s.c + s.b; }
