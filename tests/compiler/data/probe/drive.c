// Drives a motor for a second, then waits for the touch sensor and beeps: the system include
// files declare every name used here.
task main()
{
  int nWaits = 0;
  SensorType[S1] = sensorTouch;
  motor[motorA] = 75;
  wait1Msec(1000);
  motor[motorA] = 0;
  while (Sensor[S1] == 0)
  {
    wait10Msec(1);
    ++nWaits;
  }
  PlaySound(1);
  motor[motorA] = nWaits;
}
