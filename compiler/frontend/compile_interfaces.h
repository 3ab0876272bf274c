// The two interfaces the compile calls outward, from the driver and from the program node:
// code generation (passes 1 and 2, the constant pool, the code sizes, the listing and the dump),
// which registers itself when it exists, and the application shell (status bar, robot window,
// wait cursor, error list), which the application registers and tests replace. Both default to
// doing nothing, so the front end compiles on its own.
#pragma once
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <vector>

class CProgramNode;
class CBlockStatement;
class CDocumentWithText;
class CInstruction;
class CExpression;
class COperand;
class CVariableSymbol;

// What the driver needs of code generation. Without a registered implementation no code is
// made: a compile without errors ends after pass 0 (and the unreferenced-symbol pass).
class ICodeGeneration {
  public:
    virtual ~ICodeGeneration() = default;
    // Whether passes 1 and 2 can run.
    virtual bool CanGenerateCode() const { return false; }
    // The generated code of every segment of the program goes.
    virtual void ReleaseCode(CProgramNode& /*program*/) {}
    // The temporaries' sequence (nTempSequence) and allocation counters back to 0 (at the start of each
    // pass).
    virtual void ResetPassCounters() {}
    // The code of an expression's value (constant folding of a parameter function in pass 2).
    virtual void GenerateValue(CExpression& /*expression*/, COperand& /*opResult*/) {}
    // A global's initial value queued for the start code (the whole-program walk after the parse).
    virtual void GenerateInitializer(CVariableSymbol& /*variable*/) {}
    // The program's variable allocation undone (before the parse).
    virtual void ResetAllocation(CProgramNode& /*program*/) {}
    // Bytes of variable memory the program needs (before each code-generation pass).
    virtual int32_t ComputeProgramMemorySize(CProgramNode& /*program*/) { return 0; }
    // One code-generation walk over every code segment in the current pass (nCompilePass).
    virtual void RunCodeGenerationPass(CProgramNode& /*program*/) {}
    // A round of passes 1 and 2 begins: whether another may follow it, and whether one went
    // before (whose code goes and whose recorded inline frames are recorded again).
    virtual void BeginLayoutRound(CProgramNode& /*program*/, bool /*bAnotherMayFollow*/, bool /*bAgain*/) {}
    // Whether the round's pass 2 found a block's temporaries above the mark pass 1 left.
    virtual bool TemporariesAboveMarks() { return false; }
    // The last round ran: a temporary above its mark is a fault again for the rest of the compile.
    virtual void EndLayoutRounds() {}
    // The constant pool's listing placed in the task that lists it (task main); false when none does.
    virtual bool PlaceConstantPoolListing(CProgramNode& /*program*/) { return false; }
    // The constant pool listed at the program when no task took it.
    virtual void ListConstantPool(CProgramNode& /*program*/) {}
    virtual void ClearConstantPool() {}
    virtual int32_t GetConstantPoolSize() { return 0; }
    // Bytes of code of the whole program.
    virtual int32_t GetCodeSize(CProgramNode& /*program*/) { return 0; }
    // The code size of one task's or procedure's segment (0 without code).
    virtual int32_t GetSegmentCodeSize(const CBlockStatement* /*pSegment*/) { return 0; }
    // The instruction of that serial among the program's code (null without).
    virtual CInstruction* FindInstructionFor(CProgramNode& /*program*/, uint32_t /*nSerial*/) {
        return nullptr;
    }
    // The position of the instruction of that serial among the program's code.
    virtual bool FindSerialPosition(CProgramNode& /*program*/, uint32_t /*nSerial*/,
                                    CSourcePosition& /*posOut*/) {
        return false;
    }
    // The syntax-tree dump of the whole program.
    virtual void DumpSyntaxTree(CProgramNode& /*program*/, CDocumentWithText* /*pDocument*/) {}
    // The assembly listing with its error messages (the program listing without a main file).
    virtual void WriteAssemblyListing(CDocumentWithText* /*pDocument*/) {}
    // The variable allocator deleted (when the compiler shuts down).
    virtual void DeleteVariableAllocator() {}
};
// Null restores the default (no code generation); answers the one replaced (null for the default).
ICodeGeneration* SetCodeGeneration(ICodeGeneration* pGeneration);
ICodeGeneration& CodeGeneration();

// What the compile command needs of the application shell.
class ICompileShell {
  public:
    virtual ~ICompileShell() = default;
    // The status bar's compile summary ("No compile errors", "%d Errors, %d Warnings").
    virtual void ShowCompileSummary(const std::string& /*strText*/) {}
    // A compile that made no code because of errors tells the user so.
    virtual void ShowCompileFailure(const std::string& /*strText*/) {}
    // The robot communication window closes before a compile.
    virtual void CloseRobotWindow() {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // The document the compile statistics go to (the error list); null for none.
    virtual CDocumentWithText* GetStatisticsDocument() { return nullptr; }
    // The shell forgets its current program document (when the compiler shuts down).
    virtual void DropCurrentProgram() {}
    // The document the compile reads its configuration block from (SetCurrentProgramDocument).
    virtual const CDocumentWithText* GetCurrentProgramDocument() { return nullptr; }
};
// Null restores the default (does nothing); answers the one replaced (null for the default).
ICompileShell* SetCompileShell(ICompileShell* pShell);
ICompileShell& CompileShell();
