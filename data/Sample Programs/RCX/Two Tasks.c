// Two Tasks: task main drives while a second task, started by StartTask, beeps at the same time.
// When main has driven for four seconds it stops the beeping task and the motors.
//
// Wiring: the left wheel's motor on output A, the right wheel's on output C.

task beeper()
{
  while (true)
  {
    PlayTone(440, 10);
    wait1Msec(1000);
  }
}

task main()
{
  StartTask(beeper);        // from here on both tasks run side by side
  motor[motorA] = 60;
  motor[motorC] = 60;
  wait1Msec(4000);
  StopTask(beeper);
  motor[motorA] = 0;
  motor[motorC] = 0;
}
