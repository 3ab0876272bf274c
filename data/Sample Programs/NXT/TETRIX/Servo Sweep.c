// Servo Sweep (TETRIX): a servo turns to a position from 0 to 255 and stays there. This program
// sweeps a servo from one end to the other in steps and back, slowed down by servoChangeRate.
//
// Wiring: a TETRIX servo controller on sensor port 1 (the first in its chain) with a servo on its
// channel 1; a 12 V battery on the controller.

#pragma config(Hubs,  S1, HTServo,  none,     none,     none)

task main()
{
  int nPosition;
  servoChangeRate[srvo_S1_C1_1] = 4;   // positions per update: a gentle move
  for (nPosition = 0; nPosition <= 250; nPosition += 50)
  {
    servo[srvo_S1_C1_1] = nPosition;
    wait1Msec(500);
  }
  servo[srvo_S1_C1_1] = 128;           // back to the middle
  wait1Msec(1000);
}
