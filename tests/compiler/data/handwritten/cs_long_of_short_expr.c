/* Widens short values before multiplying; 300 * 300 = 90000 would not fit a short. */
short a = 300, b = 300; long r1, r2;
task main() { r1 = (long)a * b; r2 = (long)(a + b) * 1000; }
