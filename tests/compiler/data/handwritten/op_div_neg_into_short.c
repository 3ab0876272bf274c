/* Divides a negative long into shorts: -100000 / 7 gives -14285, remainder -5. */
long l = -100000; short r1, r2;
task main() { r1 = l / 7; r2 = l % 7; }
