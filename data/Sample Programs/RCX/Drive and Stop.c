// Drive and Stop: the first program to try. The robot drives forward for two seconds, spins
// round for half a second and stops.
//
// Wiring: the left wheel's motor on output A, the right wheel's motor on output C.

task main()
{
  motor[motorA] = 100;      // both wheels forward at full power
  motor[motorC] = 100;
  wait1Msec(2000);

  motor[motorA] = 50;       // the wheels turn against each other: the robot spins
  motor[motorC] = -50;
  wait1Msec(500);

  motor[motorA] = 0;        // power 0 stops a motor
  motor[motorC] = 0;
}
