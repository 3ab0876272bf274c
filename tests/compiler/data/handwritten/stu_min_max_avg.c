/* Seeds both extremes from v[0], then scans: mn is -7, mx is 33, and 67 / 8 gives 8. */
short v[8] = {12, -7, 33, 4, 0, 18, -2, 9}; short mn, mx, i; long sum; short avg;
task main() { mn = v[0]; mx = v[0]; for (i = 0; i < 8; i++) { if (v[i] < mn) mn = v[i]; if (v[i] > mx) mx = v[i]; sum += v[i]; } avg = sum / 8; }
