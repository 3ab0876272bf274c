// A clean program: declarations, loops, conditions and arithmetic.
int nSpeed;
int nTurns = 3;

void Accelerate(int nStep)
{
  nSpeed = nSpeed + nStep * 2;
}

task main()
{
  int i;
  nSpeed = 0;
  i = 0;
  while (i < nTurns)
  {
    Accelerate(i + 1);
    if (nSpeed > 10)
      nSpeed = nSpeed - 10;
    else
      nSpeed = nSpeed + 1;
    i++;
  }
}
