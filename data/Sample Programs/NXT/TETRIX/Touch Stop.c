// Touch Stop (TETRIX): drives until the touch sensor is pressed, then stops and beeps.
//
// Wiring: a TETRIX motor controller on sensor port 1 with the left drive motor on its motor 1
// and the right on its motor 2; a touch sensor on port 2 at the front.

task main()
{
  SensorType[S2] = sensorTouch;
  motor[mtr_S1_C1_1] = 60;
  motor[mtr_S1_C1_2] = 60;
  while (SensorValue[S2] == 0)
    wait1Msec(10);
  motor[mtr_S1_C1_1] = 0;
  motor[mtr_S1_C1_2] = 0;
  PlayTone(880, 20);
}
