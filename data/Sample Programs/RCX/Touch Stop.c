// Touch Stop: drives until the touch sensor is pressed, then stops and beeps. It shows a loop that
// waits for a sensor.
//
// Wiring: the drive motor on output A, a touch sensor on input 1 at the front as a bumper.

task main()
{
  SensorType[S1] = sensorTouch;
  motor[motorA] = 100;
  while (SensorValue[S1] == 0)
  {
    wait10Msec(1);
  }
  motor[motorA] = 0;
  PlayTone(880, 20);
}
