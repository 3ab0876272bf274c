/* Puts comparison, assignment, constant division, shift and switch forms through one local. */
task main()
{
  int x;
  x == 3;
  if (x = 3) {}
  x = 1 / 0;
  x = 1 << 32;
  switch (x) { x = 1; case 1: break; }
}
