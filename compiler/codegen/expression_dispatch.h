// Code generation's operations on the expressions, each run as the expression's own class makes
// it: the front end's expression visitor hands the expression over as the class it is visited
// as, and the operation calls that class's member.
#pragma once
#include "compiler/frontend/expressions.h"

#include <type_traits>

template <class Operation> class CExpressionDispatch final : public IExpressionVisitor {
  public:
    explicit CExpressionDispatch(Operation& operation) : operation(operation) {}
    void Visit(CExpression& expression) override { operation(expression); }
    void Visit(CBinaryExpr& expression) override { operation(expression); }
    void Visit(CConditionalExpr& expression) override { operation(expression); }
    void Visit(CUnaryExpr& expression) override { operation(expression); }
    void Visit(CCastExpr& expression) override { operation(expression); }
    void Visit(CParenExpr& expression) override { operation(expression); }
    void Visit(CNumericConstExpr& expression) override { operation(expression); }
    void Visit(CStringConstExpr& expression) override { operation(expression); }
    void Visit(CVariableRefExpr& expression) override { operation(expression); }
    void Visit(CProcedureRefExpr& expression) override { operation(expression); }
    void Visit(CMemberAccessExpr& expression) override { operation(expression); }
    void Visit(CProcedureCallExpr& expression) override { operation(expression); }

  private:
    Operation& operation;
};

// Calls operation(expression) with the expression as its visited class.
template <class Operation> void DispatchExpression(CExpression& expression, Operation&& operation) {
    CExpressionDispatch<std::remove_reference_t<Operation>> dispatch(operation);
    expression.Accept(dispatch);
}

namespace codegen {

// Each the member of the same name of the expression's class (the store contract is
// CExpression's, in expressions.h).
void GenerateLocation(CExpression& expression, COperand& opResult);
void GenerateValue(CExpression& expression, COperand& opResult);
void StoreIntoSymbol(CExpression& expression, CVariableSymbol* pSymbol, int nOperator);
void StoreIntoSymbolIndirect(CExpression& expression, CVariableSymbol* pSymbol, int nOperator);
bool AssignInPlace(CExpression& expression, CExpression* pDestination, int nOperator, COperand& opResult);
bool EvaluateInto(CExpression& expression, COperand& opResult, CExpression* pDestination, int nOperator);
void GenerateStore(CExpression& expression, COperand& opResult, int nOperator, CSymbol* pTypedef);
void GenerateStoreInPlace(CExpression& expression, COperand& opResult, int nOperator);
void GenerateConditionalJump(CExpression& expression, CInstruction* pTrueLabel, CInstruction* pFalseLabel);
bool IsDirectMemoryOperand(CExpression& expression);
bool IsMemoryOperand(CExpression& expression);

} // namespace codegen
