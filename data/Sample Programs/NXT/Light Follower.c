// Light Follower: the robot follows the edge of a black line for ten seconds, steering by how
// much the light sensor's reading differs from the middle between black and white.
//
// Wiring: the left wheel's motor on port B, the right wheel's on port C, the light sensor on
// port 3, pointing down at the floor in front of the wheels.

#pragma config(Sensor, S3,     light,               sensorLightActive)

const int kMiddle = 45;     // half-way between the readings of black and of white

task main()
{
  int nError;
  time1[T1] = 0;
  while (time1[T1] < 10000)
  {
    nError = SensorValue[light] - kMiddle;
    motor[motorB] = 30 + nError;
    motor[motorC] = 30 - nError;
    wait1Msec(10);
  }
  motor[motorB] = 0;
  motor[motorC] = 0;
}
