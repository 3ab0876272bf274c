// Two Tasks: one task drives in a square while another watches the touch sensor; a press stops
// the driving task and the motors at once, however far the square has come.
//
// Wiring: the left wheel's motor on port B, the right wheel's on port C, a touch sensor on port 1.

task drive()
{
  int nSide;
  for (nSide = 0; nSide < 4; nSide++)
  {
    motor[motorB] = 50;     // a side of the square
    motor[motorC] = 50;
    wait1Msec(1500);
    motor[motorB] = 50;     // a corner
    motor[motorC] = -50;
    wait1Msec(450);
  }
  StopAllMotors();
}

task main()
{
  StartTask(drive);
  while (SensorValue[S1] == 0)
    wait1Msec(10);
  StopTask(drive);
  StopAllMotors();
  PlaySound(0);
}
