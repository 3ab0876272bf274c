// main works a while before it starts the second task, which outlives it.
int nMain;
int nHelper;
long nSum;
task helper()
{
  int i;
  for (i = 0; i < 50; i++)
    nSum = nSum + i * 3;
  nHelper = 9;
}
task main()
{
  int i;
  for (i = 0; i < 40; i++)
    nMain = nMain + 2;
  StartTask(helper);
  nMain = nMain + 1;
}
