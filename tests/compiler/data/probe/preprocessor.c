/*
 * WHEELS is 2 in robot.h, so nWheels starts at 4; nPower ends one above SPEED plus that.
 */
#include "robot.h"
#define SPEED 75
#if WHEELS == 2
int nWheels = DOUBLE(WHEELS);
#else
#error "four wheels"
#endif
#ifdef UNDEFINED_NAME
int nNever;
#endif
#warning "check the speed"

task main()
{
  int nPower;
  nPower = SPEED + nWheels;
  nPower++;
}
