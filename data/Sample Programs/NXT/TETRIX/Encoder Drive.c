// Encoder Drive (TETRIX): a 12 V motor with an encoder counts its rotation; the robot drives
// until the left motor's encoder has counted 1440 (one turn of a TETRIX encoder's 1440 counts), or
// five seconds have passed, and stops.
//
// Wiring: a TETRIX motor controller on sensor port 1 with the left drive motor on its motor 1 and
// the right on its motor 2, an encoder on each motor.

task main()
{
  nMotorEncoder[mtr_S1_C1_1] = 0;
  time1[T1] = 0;
  motor[mtr_S1_C1_1] = 50;
  motor[mtr_S1_C1_2] = 50;
  while (nMotorEncoder[mtr_S1_C1_1] < 1440 && time1[T1] < 5000)
    wait1Msec(5);
  motor[mtr_S1_C1_1] = 0;
  motor[mtr_S1_C1_2] = 0;
}
