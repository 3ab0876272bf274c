/* Narrows 300 to 44 in both byte locals, so r is 44 + 44 + 300 = 388. */
long r;
inline long f(short a) { byte b = a; unsigned byte u = a; long l = a; return b + u + l; }
task main() { r = f(300); }
