// Timers: the four timers T1 to T4 count on by themselves. This program drives forward until
// timer T1 has counted three seconds, beeping every half second that timer T2 counts.
//
// Wiring: the left wheel's motor on output A, the right wheel's on output C.

task main()
{
  time1[T1] = 0;            // writing 0 starts a timer again
  time1[T2] = 0;
  motor[motorA] = 75;
  motor[motorC] = 75;
  while (time1[T1] < 3000)
  {
    if (time1[T2] >= 500)
    {
      PlayTone(1000, 5);    // a short beep every half second
      time1[T2] = 0;
    }
    wait1Msec(10);
  }
  motor[motorA] = 0;
  motor[motorC] = 0;
}
