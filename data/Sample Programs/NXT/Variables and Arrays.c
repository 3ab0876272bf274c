// Variables and Arrays: the robot takes five light readings as it creeps forward, keeps them in
// an array and then finds the darkest one. Read nReadings and nDarkest in the debugger.
//
// Wiring: the left wheel's motor on port B, the right wheel's on port C, the light sensor on
// port 3 pointing down.

int nReadings[5];
int nDarkest;

task main()
{
  int i;
  SensorType[S3] = sensorLightActive;
  for (i = 0; i < 5; i++)
  {
    motor[motorB] = 25;
    motor[motorC] = 25;
    wait1Msec(400);
    motor[motorB] = 0;
    motor[motorC] = 0;
    wait1Msec(100);
    nReadings[i] = SensorValue[S3];
  }
  nDarkest = nReadings[0];
  for (i = 1; i < 5; i++)
  {
    if (nReadings[i] < nDarkest)
      nDarkest = nReadings[i];
  }
}
