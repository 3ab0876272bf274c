// Touch Bumper: the robot drives about and, each time its bumper hits something, backs off and
// turns away. After three bumps it stops. It shows a touch sensor read in a loop and a counter.
//
// Wiring: the left wheel's motor on port B, the right wheel's on port C, a touch sensor on port 1
// at the front as a bumper.

#pragma config(Sensor, S1,     bumper,              sensorTouch)

int nBumps = 0;

task main()
{
  while (nBumps < 3)
  {
    motor[motorB] = 50;
    motor[motorC] = 50;
    while (SensorValue[bumper] == 0)
      wait1Msec(10);
    nBumps = nBumps + 1;
    PlayTone(600, 10);
    motor[motorB] = -50;    // back off ...
    motor[motorC] = -50;
    wait1Msec(500);
    motor[motorB] = 50;     // ... and turn away
    motor[motorC] = -50;
    wait1Msec(400);
  }
  motor[motorB] = 0;
  motor[motorC] = 0;
}
