// PID Speed Control: with speed regulation on, the firmware keeps each motor at the speed its
// power asks for, uphill or with a low battery, so both wheels run alike and the robot drives
// straight. The motor then runs to a target: nMotorEncoderTarget stops it after one turn.
//
// Wiring: the left wheel's motor on port B, the right wheel's on port C.

task main()
{
  nMotorPIDSpeedCtrl[motorB] = true;
  nMotorPIDSpeedCtrl[motorC] = true;
  motor[motorB] = 40;
  motor[motorC] = 40;
  wait1Msec(3000);

  nMotorEncoder[motorB] = 0;
  nMotorEncoderTarget[motorB] = 360;  // one turn of the wheel, then the firmware stops it
  motor[motorB] = 40;
  motor[motorC] = 0;
  wait1Msec(2000);
  motor[motorB] = 0;
  nMotorPIDSpeedCtrl[motorB] = false;
  nMotorPIDSpeedCtrl[motorC] = false;
}
