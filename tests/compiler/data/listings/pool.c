/* Stores a single float constant in a global from the main task. */
float f;
task main()
{
  f = 1.5;
}
