/* A do body closes with no while, its local already declared. */
11task main() { do { int k; } }
