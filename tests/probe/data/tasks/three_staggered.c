// Three tasks started at different times: main starts first, first starts second part-way
// through and ends before it; main waits for both before it ends (its end stops every task).
int nFirst;
int nSecond;
int bFirstDone;
int bSecondDone;
int nMain;
task second()
{
  int i;
  for (i = 0; i < 30; i++)
    nSecond = nSecond + 5;
  bSecondDone = 1;
}
task first()
{
  int i;
  for (i = 0; i < 20; i++)
    nFirst = nFirst + 3;
  StartTask(second);
  for (i = 0; i < 10; i++)
    nFirst = nFirst + 1;
  bFirstDone = 1;
}
task main()
{
  StartTask(first);
  while (bFirstDone == 0)
  {
  }
  nMain = 1;
  while (bSecondDone == 0)
  {
  }
  nMain = nMain + 10;
}
