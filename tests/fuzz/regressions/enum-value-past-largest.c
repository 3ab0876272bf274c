/* On TETRIX, B follows 2147483647, one past the 32-bit signed range. */
21typedef enum { A = 2147483647, B } tE;
tE e = B;
task main() { e = A; }
