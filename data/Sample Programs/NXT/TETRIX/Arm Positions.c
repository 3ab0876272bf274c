// Arm Positions (TETRIX): the positions of a two-servo arm kept in arrays, one pair for each pose,
// and played back one after another.
//
// Wiring: a TETRIX servo controller on sensor port 1, the shoulder servo on its channel 1 and the
// elbow servo on its channel 2.

int nShoulder[3];
int nElbow[3];

task main()
{
  int nPose;
  nShoulder[0] = 30;   nElbow[0] = 220;   // folded
  nShoulder[1] = 128;  nElbow[1] = 128;   // reaching out
  nShoulder[2] = 200;  nElbow[2] = 60;    // lifted
  for (nPose = 0; nPose < 3; nPose++)
  {
    servo[srvo_S1_C1_1] = nShoulder[nPose];
    servo[srvo_S1_C1_2] = nElbow[nPose];
    wait1Msec(1000);
  }
}
