// Three tasks with waits of different lengths: main starts both and waits until each has
// finished, a wait in every loop.
int nFirst;
int nSecond;
int bFirstDone;
int bSecondDone;
int nMain;
task second()
{
  int i;
  for (i = 0; i < 4; i++)
  {
    wait1Msec(15);
    nSecond = nSecond + 5;
  }
  bSecondDone = 1;
}
task first()
{
  int i;
  for (i = 0; i < 3; i++)
  {
    nFirst = nFirst + 2;
    wait1Msec(30);
  }
  StartTask(second);
  bFirstDone = 1;
}
task main()
{
  StartTask(first);
  while (bFirstDone == 0)
    wait1Msec(5);
  nMain = 1;
  while (bSecondDone == 0)
    wait1Msec(5);
  nMain = nMain + 10;
}
