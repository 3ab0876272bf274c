/* Compares longs after narrowing: 65541 and 131077 both become 5. */
long l = 65536 + 5; short r1, r2;
task main() { r1 = (short)l == 5; r2 = (short)(l + 65536) > 0; }
