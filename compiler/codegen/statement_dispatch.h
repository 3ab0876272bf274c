// Code generation's operations on the statements, each run as the statement's own class makes
// it: the front end's statement visitor hands the statement over as the class it is visited as,
// and the operation calls that class's member.
#pragma once
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/statements.h"

#include <cstdint>
#include <string>
#include <type_traits>

template <class Operation> class CStatementDispatch final : public IStatementVisitor {
  public:
    explicit CStatementDispatch(Operation& operation) : operation(operation) {}
    void Visit(CStatement& statement) override { operation(statement); }
    void Visit(CBreakStatement& statement) override { operation(statement); }
    void Visit(CContinueStatement& statement) override { operation(statement); }
    void Visit(CGotoStatement& statement) override { operation(statement); }
    void Visit(CLabelStatement& statement) override { operation(statement); }
    void Visit(CCaseStatement& statement) override { operation(statement); }
    void Visit(CExpressionStatement& statement) override { operation(statement); }
    void Visit(CIfStatement& statement) override { operation(statement); }
    void Visit(CReturnStatement& statement) override { operation(statement); }
    void Visit(CDeclarationStatement& statement) override { operation(statement); }
    void Visit(CBlockStatement& statement) override { operation(statement); }
    void Visit(CForStatement& statement) override { operation(statement); }
    void Visit(CDoStatement& statement) override { operation(statement); }
    void Visit(CRepeatStatement& statement) override { operation(statement); }
    void Visit(CSwitchStatement& statement) override { operation(statement); }
    void Visit(CMonitorStatement& statement) override { operation(statement); }
    void Visit(CCodeSegment& statement) override { operation(statement); }
    void Visit(CExpandableProcedureCodeSegment& statement) override { operation(statement); }
    void Visit(CProgramNode& statement) override { operation(statement); }

  private:
    Operation& operation;
};

// Calls operation(statement) with the statement as its visited class.
template <class Operation> void DispatchStatement(CStatement& statement, Operation&& operation) {
    CStatementDispatch<std::remove_reference_t<Operation>> dispatch(operation);
    statement.Accept(dispatch);
}

// As DispatchStatement, for the operations only blocks have (a block is never visited as a
// statement class that is not one).
template <class Operation> void DispatchBlock(CBlockStatement& block, Operation&& operation) {
    DispatchStatement(block, [&](auto& visited) {
        if constexpr (std::is_base_of_v<CBlockStatement, std::remove_reference_t<decltype(visited)>>)
            operation(visited);
    });
}

namespace codegen {

// The statement's code, behind the statement position it sets for its messages.
void GenerateStatement(CStatement& statement);
// After a segment's statements (pass 2): gotos find their labels.
void ResolveLabels(CStatement& statement, CCodeSegment* pSegment);

// A block's entry (scope, prolog, start and end labels), prolog and epilog.
void GenerateEntryCode(CBlockStatement& block, const std::string& strName, CBlockStatement** ppSavedScope);
void GenerateProlog(CBlockStatement& block);
void GenerateEpilog(CBlockStatement& block);

// The code segments' walks (each class's member of the same name).
void GenerateCodeSegmentBody(CStatement& statement);
bool PlaceConstantPoolListing(CStatement& statement);
void GenerateStartCode(CStatement& statement);
bool WriteListing(CStatement& statement, CDocumentWithText* pDocument, int nMode);
CInstruction* FindInstructionFor(CStatement& statement, uint32_t nSerialWanted);
void ReleaseGeneratedCode(CStatement& statement);
void RegisterCodeSegments(CStatement& statement);

// Variable memory (memory_allocation.cpp).
void AllocateMemory(CStatement& statement, int32_t& nBlockSize, int32_t& nHighWaterMark, int32_t& nClass);
void GetMemoryNeeds(CStatement& statement, int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass);
void AssignBlockAddresses(CStatement& statement, int32_t nBaseAddress, int32_t& nSize, int32_t& nClass);
void ResetAllocation(CStatement& statement);
void AssignNestedBases(CStatement& statement, int32_t nBase);

} // namespace codegen
