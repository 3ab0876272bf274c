/* A default argument that calls its own function, which needs that default again. */
11int f(int a = f(f())) { return a; }
task main() { int x = f(); }
