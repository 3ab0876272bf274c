/* An undeclared name, then a do without while around a local. */
11x; task main() { do { int a; a; } }
