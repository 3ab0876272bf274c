// Coast and Brake: how an RCX motor stops. With bFloatDuringInactivePWM false a motor given the
// power 0 brakes hard; with it true the motor coasts to a stop. Watch how far the wheel runs on.
//
// Wiring: a motor with a wheel on output A.

task main()
{
  bFloatDuringInactivePWM[motorA] = false;
  motor[motorA] = 100;
  wait1Msec(1000);
  motor[motorA] = 0;        // brakes
  wait1Msec(1000);

  bFloatDuringInactivePWM[motorA] = true;
  motor[motorA] = 100;
  wait1Msec(1000);
  motor[motorA] = 0;        // coasts
  wait1Msec(1000);
}
