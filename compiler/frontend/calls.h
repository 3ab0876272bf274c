// Procedures and calls: the definition of a procedure or task (duplicates, task numbers and the
// platform's task limit), the resolution of a called name, the argument-count check, the choice
// among overloads by a level and a cost, and the check of a body's parameters against its
// prototype's. The semantic check of a call node and the argument rules of built-in procedures
// are expression checks (expression_checks.cpp).
#pragma once
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/types.h"

#include <string>

class CBlockStatement;
class CProcedureSymbol;
class CIntrinsicParameterSymbol;

// Defines a procedure or task of the kind; a task prototype (state 2) of the name is answered
// instead of a new symbol. pCodeSegment is the segment that implements it (null for prototypes
// made by the expression parser).
CProcedureSymbol* DefineProcedure(CBlockStatement* pDefiningBlock, int nKind, const std::string& strName,
                                  const CDeclarationType& declaration, const CSourcePosition& position,
                                  CBlockStatement* pCodeSegment = nullptr);
// Gives the call its procedure: the visible one of the name, or an implicit one (a global
// subroutine with bAssumeGlobal, an inline procedure otherwise) after a message.
void ResolveProcedureCall(CProcedureCallExpr* pCall, const std::string& strName,
                          const CSourcePosition& position, bool bAssumeGlobal);
// Too few or too many arguments; marks the parameters (and the variables passed by reference)
// assigned.
void CheckCallParameterCount(CProcedureCallExpr* pCall);
// Chooses the best overload of the call's name and stores it in the call; false when none fits.
bool ResolveOverload(CProcedureCallExpr* pCall);
// A body's parameter against its prototype's: the body takes over the prototype's symbol.
void CheckPrototypeAgainstBody(CIntrinsicParameterSymbol* pBodyParameter,
                               CIntrinsicParameterSymbol* pPrototypeParameter);

// The procedure's parameters in order.
CIntrinsicParameterSymbol* GetFirstParameter(CProcedureSymbol* pProcedure);
CIntrinsicParameterSymbol* GetNextParameter(CIntrinsicParameterSymbol* pParameter);
