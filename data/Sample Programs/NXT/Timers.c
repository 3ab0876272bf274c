// Timers: a stopwatch. The robot drives until the touch sensor is pressed, then shows how long
// that took in nLapTime (read it in the debugger's global variables window) and beeps once for
// each whole second.
//
// Wiring: the left wheel's motor on port B, the right wheel's on port C, a touch sensor on port 1.

int nLapTime;
int nSeconds;

task main()
{
  time1[T1] = 0;
  motor[motorB] = 40;
  motor[motorC] = 40;
  while (SensorValue[S1] == 0 && time1[T1] < 20000)
    wait1Msec(10);
  nLapTime = time1[T1];
  motor[motorB] = 0;
  motor[motorC] = 0;
  for (nSeconds = nLapTime / 1000; nSeconds > 0; nSeconds--)
  {
    PlayTone(880, 10);
    wait1Msec(300);
  }
}
