// Drives until the touch sensor is pressed.

task main()
{
  motor[motorA] = 100;
  while (SensorValue[S1] == 0)
  {
    wait10Msec(1);
  }
  motor[motorA] = 0;
  PlayTone(880, 20);
}
