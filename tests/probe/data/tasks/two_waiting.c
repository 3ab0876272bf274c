// Two tasks that take turns with waits: main waits between its counts, the helper it started
// counts on between waits of its own and outlives it.
int nMain;
int nHelper;
task helper()
{
  int i;
  for (i = 0; i < 6; i++)
  {
    nHelper = nHelper + 3;
    wait1Msec(20);
  }
}
task main()
{
  int i;
  StartTask(helper);
  for (i = 0; i < 4; i++)
  {
    nMain = nMain + 1;
    wait1Msec(10);
  }
}
