// The same program with a misspelt built-in name and a motor the controller lacks.
task main()
{
  SensorType[S1] = sensorTouch;
  motor[motorD] = 75;
  Wait1Msec(1000);
  while (Sensor[S1] == 0)
    wait10Msec(1);
}
