/* Falls through from case 1 to the break in case 3, so r is 1 + 10 + 100 = 111. */
short r; short k = 1;
task main() { switch (k) { case 1: r += 1; case 2: r += 10; case 3: r += 100; break; case 4: r += 1000; } }
