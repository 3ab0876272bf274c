// Drive and Stop (TETRIX): the 12 V drive motors of a TETRIX robot are driven like any other
// motor. The robot drives forward for two seconds, turns for one and stops.
//
// Wiring: a TETRIX motor controller on sensor port 1 (the first in its chain), the left drive
// motor on its motor 1 and the right one on its motor 2; a 12 V battery on the controller.

#pragma config(Hubs,  S1, HTMotor,  none,     none,     none)
#pragma config(Motor,  mtr_S1_C1_1,     leftDrive,     tmotorNormal, openLoop)
#pragma config(Motor,  mtr_S1_C1_2,     rightDrive,    tmotorNormal, openLoop, reversed)

task main()
{
  motor[leftDrive] = 75;
  motor[rightDrive] = 75;
  wait1Msec(2000);
  motor[leftDrive] = 50;
  motor[rightDrive] = -50;
  wait1Msec(1000);
  motor[leftDrive] = 0;
  motor[rightDrive] = 0;
}
