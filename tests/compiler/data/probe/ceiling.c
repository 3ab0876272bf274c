/*
 * Adds one to nCount, a global declared in counters.h rather than here.
 */
#include "counters.h"
#include "counters.h"
#include "many_errors.h"
task main()
{
  nCount = nCount + 1;
}
