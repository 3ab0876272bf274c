/* Copies a local struct with its byte array into a global; r3 adds 255 + 7 to get 262. */
typedef struct { short a; long b; unsigned byte c[2]; } S;
S g; short r1; long r2; short r3;
task main() {
  S loc;
  loc.a = 5; loc.b = 123456; loc.c[0] = 255; loc.c[1] = 7;
  g = loc;
  r1 = g.a; r2 = g.b; r3 = g.c[0] + g.c[1];
}
