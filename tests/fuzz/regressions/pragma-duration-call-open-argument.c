01#pragma userControlDuration(D(1,
task main()
{
}
