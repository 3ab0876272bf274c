// Line Follower: the robot follows the edge of a dark line on a light floor for ten seconds. It
// shows a light sensor read in a loop: on the dark line it turns one way, off it the other.
//
// Wiring: the left wheel's motor on output A, the right wheel's on output C, the light sensor on
// input 2, pointing down at the floor in front of the wheels.

const int kThreshold = 45;  // between the readings of the line and of the floor

task main()
{
  SensorType[S2] = sensorReflection;
  SensorMode[S2] = modePercentage;
  time1[T1] = 0;
  while (time1[T1] < 10000)
  {
    if (SensorValue[S2] < kThreshold)
    {
      motor[motorA] = 20;   // on the line: veer right
      motor[motorC] = 60;
    }
    else
    {
      motor[motorA] = 60;   // on the floor: veer left, back to the line
      motor[motorC] = 20;
    }
    wait1Msec(10);
  }
  StopAllMotors();
}
