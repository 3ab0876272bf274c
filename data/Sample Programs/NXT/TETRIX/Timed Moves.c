// Timed Moves (TETRIX): a drive in three timed steps, each one timed by timer T1, with the NXT's
// clock nPgmTime kept in nDuration to show how long the whole drive took.
//
// Wiring: a TETRIX motor controller on sensor port 1 with the left drive motor on its motor 1
// and the right on its motor 2.

long nDuration;

void driveFor(int nLeft, int nRight, int nMsecs)
{
  time1[T1] = 0;
  motor[mtr_S1_C1_1] = nLeft;
  motor[mtr_S1_C1_2] = nRight;
  while (time1[T1] < nMsecs)
    wait1Msec(10);
}

task main()
{
  driveFor(60, 60, 1500);   // forward
  driveFor(40, -40, 700);   // turn
  driveFor(60, 60, 1500);   // forward again
  driveFor(0, 0, 0);        // and stop
  nDuration = nPgmTime;
}
