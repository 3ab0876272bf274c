// Claw and Tune (TETRIX): two tasks. Task main opens and closes a servo claw three times while a
// second task plays "Frere Jacques" to it.
//
// Wiring: a TETRIX servo controller on sensor port 1 with the claw's servo on its channel 1.

void note(int nFrequency, int nMsecs)
{
  PlayTone(nFrequency, nMsecs / 10);
  wait1Msec(nMsecs);
}

task song()
{
  note(523, 300);   // C  Fre-
  note(587, 300);   // D  -re
  note(659, 300);   // E  Jac-
  note(523, 300);   // C  -ques
  note(523, 300);   // C  Fre-
  note(587, 300);   // D  -re
  note(659, 300);   // E  Jac-
  note(523, 300);   // C  -ques
}

task main()
{
  int nTimes;
  StartTask(song);
  for (nTimes = 0; nTimes < 3; nTimes++)
  {
    servo[srvo_S1_C1_1] = 200;         // open
    wait1Msec(400);
    servo[srvo_S1_C1_1] = 40;          // close
    wait1Msec(400);
  }
  wait1Msec(200);
}
