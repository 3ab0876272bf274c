// Drive Forward: the first program to try. The robot drives forward for two seconds, then
// stops.
//
// Wiring: the left wheel's motor on port B, the right wheel's on port C.

task main()
{
  motor[motorB] = 75;   // both drive motors at three quarters power
  motor[motorC] = 75;
  wait1Msec(2000);
  motor[motorB] = 0;    /* and stop: motor[] = 0 */
  motor[motorC] = 0;
}
