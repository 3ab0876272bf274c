// The checks every subroutine call makes in pass 2: a procedure may not call itself (the robot
// keeps no call frames), and a subroutine with local memory called from two tasks could have its
// variables overwritten by the other task.
#pragma once
#include "core/syntax_object.h"

class CProcedureSymbol;
class CProcedureCallExpr;

void CheckCallRecursion(CProcedureSymbol& procedure, const CSourcePosition& posCall);
void CheckMultiTaskSubroutine(CProcedureCallExpr& call);
