// The compiled program in the simulated robot's interpreter, for veltra-probe run and the tests:
// the tasks, subroutines and constant pool of the last compile loaded as a download leaves them,
// and the user's globals read back, one "name = value" line each (array elements as
// "name[i] = value", struct members as "name.member = value", in declaration order).
#pragma once
#include "tests/sim/bytecode_vm.h"

#include <string>
#include <vector>

// Loads the last compile's code into the interpreter; answers the task number of task main, -1
// when there is none.
int LoadCompiledProgram(CBytecodeVm& vm);

// The globals declared in the main file and its user include files, as the interpreter holds them.
std::vector<std::string> DescribeGlobals(const CBytecodeVm& vm);
