// main starts a task and ends at once; the task runs to its own end.
int a;
int b;
task helper()
{
  b = 42;
}
task main()
{
  StartTask(helper);
  a = 1;
}
