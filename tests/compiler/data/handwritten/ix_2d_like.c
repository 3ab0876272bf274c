/* Flattens three rows of four cells, then reuses r as the cell index; tot is 138. */
short grid[12]; short r, c; long tot;
task main() { for (r = 0; r < 3; r++) for (c = 0; c < 4; c++) grid[r * 4 + c] = r * 10 + c; for (r = 0; r < 12; r++) tot += grid[r]; }
