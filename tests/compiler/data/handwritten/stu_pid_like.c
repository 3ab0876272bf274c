/* Combines error, running sum and change since the last pass; the final out is 9 + 8 + 12 = 29. */
long integral; short err, last, out; short k;
short sens[5] = {40, 45, 52, 50, 47};
task main() { for (k = 0; k < 5; k++) { err = 50 - sens[k]; integral += err; out = err * 3 + integral / 2 + (err - last) * 4; last = err; } }
