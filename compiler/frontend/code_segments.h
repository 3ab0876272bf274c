// Code segments: the blocks that own generated code — each task, each subroutine and each inline
// or intrinsic procedure (and the program as a whole, whose node, CProgramNode, derives from
// CCodeSegment). The parser creates them: a task or procedure segment defines its procedure
// symbol when it is made, and the statements inside find their procedure through the segment.
// What the front end needs is here: construction, the kind names and statement types, the
// subroutine numbering and the main-task search; the code that a segment generates around its
// statements belongs to code generation, which extends these classes.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/instruction_list.h"

#include <cstdint>
#include <string>
#include <vector>

class CBinaryExpr;

// The "=" assignments that initialise the variables of one code segment, which its start code
// runs.
class CDeferredInitializerList {
  public:
    CDeferredInitializerList() = default;
    ~CDeferredInitializerList() { RemoveAll(); }
    CDeferredInitializerList(const CDeferredInitializerList&) = delete;
    CDeferredInitializerList& operator=(const CDeferredInitializerList&) = delete;

    void Add(CBinaryExpr* pAssignment, bool bOwnsLeft, bool bOwnsRight);
    // Deletes the assignments, with the operands they own; the values that belong to an
    // initialiser stay with it.
    void RemoveAll();
    int GetCount() const { return int(assignments.size()); }

    std::vector<CBinaryExpr*> assignments;
    std::vector<uint8_t> ownership; // bit 0 owns the left operand, bit 1 the right
};

class CVariableDeclaration;

class CCodeSegment : public CBlockStatement {
  public:
    CCodeSegment();
    // Deletes the deferred initialisers; a procedure symbol that still names this segment
    // forgets it.
    ~CCodeSegment() override;

    std::string GetKindName() const override { return "Code Segment Block"; }
    void Accept(IStatementVisitor& visitor) override;
    CCodeSegment* GetEnclosingCodeSegment() override { return this; }
    CBlockStatement* GetEnclosingBreakTarget() override { return nullptr; }
    CProcedureSymbol* GetEnclosingProcedure() override { return pProcedureSymbol; }
    // A task of task number 0 (not the program itself) becomes the main task segment; then the
    // walk goes on as for any block.
    void FindMainTaskSegment() override;
    void SetSegmentValue(int32_t nValue) override { nVariableBaseAddress = nValue; }
    int32_t GetSegmentValue() const override { return nVariableBaseAddress; }
    // Code generation's (instruction_list.cpp): the segment's own code first, then its children.
    CInstruction* FindInstructionFor(uint32_t nSerialWanted);
    // Enters the segment in the task or subroutine table, then its children.
    void RegisterCodeSegments();
    // Task main lists the constant pool in its code (constant_pool.cpp); others ask their children.
    bool PlaceConstantPoolListing();
    // The assembly listing of the segment (assembly_listing.cpp): children first, then its code.
    bool WriteListing(CDocumentWithText* pDocument, int nMode);
    // Variable memory (memory_allocation.cpp): a segment takes no room in its enclosing block;
    // its frame is placed by AssignBlockAddresses.
    void AllocateMemory(int32_t& nBlockSize, int32_t& nHighWaterMark, int32_t& nClass);
    void GetMemoryNeeds(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass);
    void AssignBlockAddresses(int32_t nBaseAddress, int32_t& nSize, int32_t& nClass);
    void ResetAllocation();
    void AssignNestedBases(int32_t nBase);
    // Code (segment_generation.cpp).
    void GenerateCodeSegmentBody();
    void GenerateStatement() {}
    void GenerateEntryCode(const std::string& strName, CBlockStatement** ppSavedScope);
    void GenerateProlog();
    void GenerateEpilog();
    void GenerateStartCode();
    void ResolveLabels(CCodeSegment* pSegment);
    // The segment's code released, its return label cleared and its frame unplaced.
    void ResetCodeState();
    void ReleaseGeneratedCode();
    // Records a user label; FindLabel answers the first of that name (later ones are duplicates).
    void AddLabel(CInstruction* pLabel, const std::string& strName);
    CInstruction* FindLabel(const std::string& strName);
    void ClearLabelList() { labels.clear(); }
    // pass 2: the exit checks of a non-void function, on its code as generated; answers whether
    // they reported.
    bool CheckReturnPaths();
    // pass 2: the same question on the optimised code, asked unless the first check reported.
    void CheckReturnPathsAfterOptimising();
    // A built-in instruction of the given bytes at the segment's position (pass 2; null otherwise).
    CInstruction* EmitBuiltInCall(const std::string& strName, const std::vector<uint8_t>& bytes,
                                  const std::string& strComment = std::string());
    void EmitAssignConstant(int nSourceType, int32_t nValue, int32_t nConstant,
                            const CSourcePosition& position);

    virtual std::string GetCodeBlockName() const { return "Code Block"; }
    // The segment whose instruction list takes the code made in this one: itself, or for an
    // inline or intrinsic procedure being expanded, the segment of the call.
    virtual CCodeSegment* GetCodeListSegment() { return this; }
    virtual void ResetSegmentValue() { nVariableBaseAddress = -1; }
    // The procedure symbol's name, "BadName" without one.
    virtual std::string GetSegmentName() const;
    void AddDeclaredLabel(int32_t nValue, const std::string& strName);
    // Before a segment that failed to parse is deleted: its procedure symbol forgets it.
    void DetachFromSymbol();

    CProcedureSymbol* pProcedureSymbol = nullptr;
    int32_t nVariableBaseAddress = -1;
    bool bListingHeader = false;
    bool bHasBody = false; // the parser read a body for the task or procedure

    struct DeclaredLabel {
        int32_t nValue;
        std::string strName;
    };
    std::vector<DeclaredLabel> declaredLabels;
    struct UserLabel {
        CInstruction* pLabel;
        std::string strName;
    };
    std::vector<UserLabel> labels;
    CSegmentCode code{this, &pEndLabel}; // the instructions and what code generation keeps with them
};

class CTaskCodeSegment : public CCodeSegment {
  public:
    // Defines the task symbol (kind 4) at the position; the auto-start flag is the preprocessor's.
    CTaskCodeSegment(const CSourcePosition& position, const std::string& strName);

    int GetStatementType() const override { return stmtTask; }
    std::string GetKindName() const override { return "Task Block"; }
    bool IsTask() const override { return true; }

    bool bAutoStart = false;
};

class CProcedureCodeSegment : public CCodeSegment {
  public:
    // Defines the procedure symbol of the kind at the position of the last token read.
    CProcedureCodeSegment(const CDeclarationType& declaration, int nKind, const std::string& strName);
    ~CProcedureCodeSegment() override;

    int GetStatementType() const override { return stmtProcedure; }
    std::string GetKindName() const override { return "Function Block"; }
    // A subroutine with a body (or a prototype that is called) takes the next subroutine number.
    void AssignSubroutineNumbers() override;
    // Appends a parameter's declaration (owned).
    void AddParameterDeclaration(CVariableDeclaration* pDeclaration);

    CVariableDeclaration* pParameterDeclarations = nullptr;
};

// Procedures expanded at each call instead of being called.
class CExpandableProcedureCodeSegment : public CProcedureCodeSegment {
  public:
    CExpandableProcedureCodeSegment(const CDeclarationType& declaration, int nKind,
                                    const std::string& strName)
        : CProcedureCodeSegment(declaration, nKind, strName) {}
    bool IsInline() const override { return true; }
    void Accept(IStatementVisitor& visitor) override;
    void RegisterCodeSegments(); // expanded at each call: never in the tables
    void AssignBlockAddresses(int32_t nBaseAddress, int32_t& nSize, int32_t& nClass);
    // Expanded at each call, never generated as a segment of its own.
    void GenerateCodeSegmentBody() {}

    CCodeSegment* GetCodeListSegment() override;
    // While expanded the body's names are long resolved: no symbol-table level is opened (and so
    // none closed), so a chain of nested expansions cannot run out of levels.
    void EnterScope(CBlockStatement* pParent, CBlockStatement** ppSavedScope = nullptr) override;

    CInstruction* pSavedStartLabel = nullptr;
    CInstruction* pSavedEndLabel = nullptr;
    CInstruction* pSavedReturnLabel = nullptr;
    // While a call is expanded: the calling block, and the inline procedure's recursion guard.
    CBlockStatement* pExpandedInto = nullptr;
    bool bExpanding = false;
};

class CInlineProcedureCodeSegment : public CExpandableProcedureCodeSegment {
  public:
    CInlineProcedureCodeSegment(const CDeclarationType& declaration, const std::string& strName)
        : CExpandableProcedureCodeSegment(declaration, procInline, strName) {}
    std::string GetKindName() const override { return "Inline Function Block"; }
};

class CIntrinsicProcedureCodeSegment : public CExpandableProcedureCodeSegment {
  public:
    CIntrinsicProcedureCodeSegment(const CDeclarationType& declaration, const std::string& strName);
    ~CIntrinsicProcedureCodeSegment() override;
    std::string GetKindName() const override { return "Intrinsic  Function Block"; }

    CAsmStatement* pAsmList; // the operand kinds and expressions of the "asm" list (owned)
};

// The program node's numbering: the number of tasks besides main, the last subroutine number
// given and the program slot to download into. The program node resets them
// with the program (CProgramNode::Reset).
struct CProgramCounters {
    int32_t nTaskCounter = 0;
    int32_t m_nSubroutineCounter = -1;
    int32_t ProgramNumber = 0; // the setting "ProgramNumber" at reset; "program(n);" sets n - 1

    void Reset();
};

// The current scope's enclosing code segment.
CCodeSegment* GetCurrentCodeSegment();
