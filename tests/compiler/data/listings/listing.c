/* The loop leaves count at 5, the switch makes it 7, and twice returns 14. */
int count;
float speed;

int twice(int n)
{
  return n + n;
}

task main()
{
  int i;
  for (i = 0; i < 5; ++i)
  {
    count += 1;
  }
  switch (count)
  {
  case 1:
    count = 2;
    break;
  case 5:
    count = 7;
    break;
  default:
    count = 0;
    break;
  }
  count = twice(count);
  speed = 1.5;
}
