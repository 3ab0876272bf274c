/* Tests thresholds from highest to lowest, so the first match decides; the grades are 4, 3, 2, 1,
   0. */
short scores[5] = {95, 85, 72, 60, 40}; byte grade[5]; short i;
task main() { for (i = 0; i < 5; i++) grade[i] = scores[i] >= 90 ? 4 : scores[i] >= 80 ? 3 : scores[i] >= 70 ? 2 : scores[i] >= 60 ? 1 : 0; }
