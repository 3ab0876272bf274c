// Drives forward for two seconds, then stops.

task main()
{
  motor[motorB] = 75;   // both drive motors at three quarters power
  motor[motorC] = 75;
  wait1Msec(2000);
  motor[motorB] = 0;    /* and stop: motor[] = 0 */
  motor[motorC] = 0;
}
