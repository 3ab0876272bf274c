/* Distinguishes large positive and negative cases; -1000 sets r to 2, and an unmatched value would
   leave it unchanged. */
short s = -1000; short r;
task main() { switch (s) { case 1000: r = 1; break; case -1000: r = 2; break; case 32767: r = 3; break; } }
