/* Sorts readings into below 40, above 58 and between; left and right both end at 2, state at 0. */
short light[6] = {30, 60, 55, 20, 70, 45}; short left, right, i; byte state;
task main() { for (i = 0; i < 6; i++) { if (light[i] < 40) { state = 1; left += 1; } else if (light[i] > 58) { state = -1; right += 1; } else state = 0; } }
