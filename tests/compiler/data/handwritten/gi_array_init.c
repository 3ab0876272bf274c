/* Initialises arrays of four element types from constant expressions, up to limits such as -128
   and 255. */
short a[5] = {1, 2 + 3, 4 * 5, -6, 0x10}; long b[3] = {70000, -70000, 1 << 20}; byte c[3] = {-1, 127, -128}; unsigned byte d[3] = {255, 0, 128};
task main() { }
