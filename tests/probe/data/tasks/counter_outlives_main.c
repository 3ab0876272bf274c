// A counting task that main started goes on for 300 turns after main ended.
int a;
long total;
int steps;
task counter()
{
  int i;
  for (i = 0; i < 300; i++)
  {
    total = total + i;
    steps++;
  }
}
task main()
{
  StartTask(counter);
  a = 7;
}
