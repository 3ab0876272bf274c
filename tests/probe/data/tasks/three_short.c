// Three tasks: main starts two short ones and ends; each of them has run its one statement.
int a;
int b;
int c;
task t1()
{
  b = 5;
}
task t2()
{
  c = 6;
}
task main()
{
  StartTask(t1);
  StartTask(t2);
  a = 1;
}
