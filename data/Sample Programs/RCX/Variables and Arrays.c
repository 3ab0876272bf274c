// Variables and Arrays: a dance kept in two arrays, one power for each wheel and step, played
// back in a for loop. Change the numbers to make up a dance of your own.
//
// Wiring: the left wheel's motor on output A, the right wheel's on output C.

int nLeft[4];
int nRight[4];
int nSteps;

task main()
{
  nLeft[0] = 80;   nRight[0] = 80;     // forward
  nLeft[1] = 60;   nRight[1] = -60;    // spin right
  nLeft[2] = -80;  nRight[2] = -80;    // back
  nLeft[3] = -60;  nRight[3] = 60;     // spin left
  for (nSteps = 0; nSteps < 4; nSteps++)
  {
    motor[motorA] = nLeft[nSteps];
    motor[motorC] = nRight[nSteps];
    wait1Msec(750);
  }
  StopAllMotors();
}
