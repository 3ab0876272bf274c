// Encoder Drive: the NXT motors count their own rotation in degrees. The robot drives until the
// left wheel has turned two whole turns (720 degrees), then turns on the spot by one turn of the
// wheel. A timer ends each move after five seconds should a wheel be held.
//
// Wiring: the left wheel's motor on port B, the right wheel's on port C.

task main()
{
  nMotorEncoder[motorB] = 0;          // count from here
  time1[T1] = 0;
  motor[motorB] = 50;
  motor[motorC] = 50;
  while (nMotorEncoder[motorB] < 720 && time1[T1] < 5000)
    wait1Msec(5);

  nMotorEncoder[motorB] = 0;
  time1[T1] = 0;
  motor[motorB] = 30;
  motor[motorC] = -30;
  while (nMotorEncoder[motorB] < 360 && time1[T1] < 5000)
    wait1Msec(5);
  motor[motorB] = 0;
  motor[motorC] = 0;
}
