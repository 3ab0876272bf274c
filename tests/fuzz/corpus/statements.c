/* Feeds loops, jumps and a switch to the compiler; the leading '0' (48 % 3 = 0) picks RCX. */
01int g;
void Step(int a, int b = 4) { g += a * b; }
task main()
{
  int i;
  for (i = 0; i < 10; i++) { if (i == 3) continue; Step(i); }
  do { i--; } while (i > 0);
  while (true) { if (g > 100) break; g++; }
  repeat (3) { g = g - 1; }
  switch (g) { case 1: g = 2; break; case 2: default: g = 0; }
  until (g == 0) g--;
  goto done;
done:
  return;
}
