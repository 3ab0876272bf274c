// Statement nodes of the syntax tree. The parser makes them, each statement checks itself once
// it is parsed (statement_checks.cpp), and code generation walks them through the statement
// visitor below. A statement list is a chain through pNextStatement; its owner holds the head.
// Blocks (loops, switch, monitor, code segments, the program) own such a list of children.
//
// Many operations belong to later phases (code generation, allocation, listings, the dump); they
// are declared here, and code generation defines its own and reaches each class's through the
// visitor, so the front end never calls them.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/syntax_node.h"
#include "compiler/frontend/types.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

class CExpression;
class COperand;
class CSymbol;
class CVariableSymbol;
class CProcedureSymbol;
class CInstruction;
class CDocumentWithText;
class CBlockStatement;
class CStatement;
class CCodeSegment;
class CDeferredInitializerList;
class CBreakStatement;
class CContinueStatement;
class CGotoStatement;
class CLabelStatement;
class CCaseStatement;
class CExpressionStatement;
class CIfStatement;
class CReturnStatement;
class CDeclarationStatement;
class CForStatement;
class CDoStatement;
class CRepeatStatement;
class CSwitchStatement;
class CMonitorStatement;
class CExpandableProcedureCodeSegment;
class CProgramNode;

// Code generation's walk over the statements: one Visit per statement class with code generation
// of its own; a statement without is visited as a CStatement, one that inherits it as its base.
class IStatementVisitor {
  public:
    virtual ~IStatementVisitor() = default;
    virtual void Visit(CStatement& statement) = 0;
    virtual void Visit(CBreakStatement& statement) = 0;
    virtual void Visit(CContinueStatement& statement) = 0;
    virtual void Visit(CGotoStatement& statement) = 0;
    virtual void Visit(CLabelStatement& statement) = 0;
    virtual void Visit(CCaseStatement& statement) = 0;
    virtual void Visit(CExpressionStatement& statement) = 0;
    virtual void Visit(CIfStatement& statement) = 0;
    virtual void Visit(CReturnStatement& statement) = 0;
    virtual void Visit(CDeclarationStatement& statement) = 0;
    virtual void Visit(CBlockStatement& statement) = 0;
    virtual void Visit(CForStatement& statement) = 0;
    virtual void Visit(CDoStatement& statement) = 0;
    virtual void Visit(CRepeatStatement& statement) = 0;
    virtual void Visit(CSwitchStatement& statement) = 0;
    virtual void Visit(CMonitorStatement& statement) = 0;
    virtual void Visit(CCodeSegment& statement) = 0;
    virtual void Visit(CExpandableProcedureCodeSegment& statement) = 0;
    virtual void Visit(CProgramNode& statement) = 0;
};

// Statement type codes (GetStatementType). 6, 11 and 17 are not used.
enum eStatementType : int32_t {
    stmtBreak = 0,
    stmtGoto = 1,
    stmtLabel = 2,
    stmtCase = 3, // case and default labels
    stmtSwitch = 4,
    stmtContinue = 5,
    stmtNull = 7,
    stmtDeclaration = 8, // declarations, task prototypes, typedefs
    stmtAsm = 9,
    stmtFor = 10,
    stmtDoWhile = 12, // also the repeat loop
    stmtDoUntil = 13,
    stmtExpression = 14,
    stmtProcedure = 15,
    stmtIf = 16,
    stmtMonitor = 18,
    stmtReturn = 19,
    stmtBlock = 20,
    stmtTask = 21, // tasks and the program
    stmtWhile = 22,
    stmtUntil = 23,
};

// The robot window's test of a statement; the window layer implements it.
class IStatementWindowTest {
  public:
    virtual ~IStatementWindowTest() = default;
    virtual bool AcceptsStatement(CStatement* pStatement) = 0;
};

class CStatement : public CSyntaxNode {
  public:
    CStatement();
    // Deletes the rest of the statement list first (system-include statements excepted).
    ~CStatement() override;

    virtual bool CheckSemantics();
    virtual int GetStatementType() const = 0;
    virtual void Accept(IStatementVisitor& visitor);
    void GenerateOwnCode(COperand& opResult);
    // After a segment's statements (pass 2): gotos find their labels.
    void ResolveLabels(CCodeSegment* pSegment);
    void GenerateStatement();
    virtual void MakeInlineCopies();
    virtual void PrepareCodeGeneration();
    void GenerateCodeSegmentBody();
    bool PlaceConstantPoolListing();
    virtual void AssignSubroutineNumbers();
    virtual void CheckMeaninglessStatement();
    virtual void FindMainTaskSegment();
    void GenerateStartCode();
    virtual void GeneratePrologCode();
    virtual void GenerateEpilogCode();
    virtual void DumpStatement(CDocumentWithText* pDocument, const std::string& strHeader);
    virtual void DumpIndented(CDocumentWithText* pDocument);
    virtual void DumpChildren(CDocumentWithText* pDocument);
    bool WriteListing(CDocumentWithText* pDocument, int nMode);
    virtual void ResetBeforeCodeGeneration();
    // Whether evaluating the statement may read or write the variable, or touch the storage the
    // expression names.
    virtual bool MayReferenceSymbol(CSymbol* pSymbol);
    virtual bool MayAliasExpression(CExpression* pExpression);
    virtual void ClearLabels();
    virtual bool IsNullStatement() const;
    virtual CStatement* FindStatementBySerial(uint32_t nSerialWanted);
    CInstruction* FindInstructionFor(uint32_t nSerialWanted);
    virtual bool FindSerialPosition(uint32_t nSerialWanted, CSourcePosition& posOut);
    virtual void SetSegmentValue(int32_t nValue);
    virtual int32_t GetSegmentValue() const;
    virtual int CountReturnStatements() const;
    virtual CCodeSegment* GetEnclosingCodeSegment();
    virtual CBlockStatement* GetEnclosingBreakTarget();
    void CheckTemporariesReleased();
    void AllocateMemory(int32_t& nBlockSize, int32_t& nHighWaterMark, int32_t& nClass);
    void GetMemoryNeeds(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass);
    void AssignBlockAddresses(int32_t nBaseAddress, int32_t& nSize, int32_t& nClass);
    void ResetAllocation();
    // Records where the statement's nested blocks lie in variable memory (memory_allocation.cpp).
    void AssignNestedBases(int32_t nBase);
    void ReleaseGeneratedCode();
    virtual bool AcceptsWindowTest(IStatementWindowTest* pWindow);
    virtual int32_t SumChildValues();
    void RegisterCodeSegments();
    // The procedure of the enclosing code segment (null outside one): simple statements ask the
    // current scope, blocks their parent, code segments answer their own procedure symbol.
    virtual CProcedureSymbol* GetEnclosingProcedure();

    // The flag first: it fills the padding at the end of the node base.
    bool bInSystemIncludeFile = false; // kept alive for the precompiled system headers
    CStatement* pNextStatement = nullptr;
};

// Deletes a statement list from its head on; statements of system include files are only
// unlinked, since the precompiled system headers reuse them.
void DeleteStatementChain(CStatement* pHead);

class CNullStatement : public CStatement {
  public:
    int GetStatementType() const override { return stmtNull; }
    bool IsNullStatement() const override { return true; }
};

class CBreakStatement : public CStatement {
  public:
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    int GetStatementType() const override { return stmtBreak; }
};

class CContinueStatement : public CStatement {
  public:
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    int GetStatementType() const override { return stmtContinue; }
};

class CGotoStatement : public CStatement {
  public:
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    void ResolveLabels(CCodeSegment* pSegment);
    explicit CGotoStatement(const std::string& strLabel);
    int GetStatementType() const override { return stmtGoto; }
    void PrepareCodeGeneration() override;

    std::string strLabelName;
    CInstruction* pResolvedLabel = nullptr; // set by code generation
    CInstruction* pBranch = nullptr;        // the goto's branch, resolved after the segment
};

class CLabelStatement : public CStatement {
  public:
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    explicit CLabelStatement(const std::string& strLabel);
    int GetStatementType() const override { return stmtLabel; }

    std::string strLabelName;
    CInstruction* pLabelInstruction = nullptr; // set by code generation
};

class CCaseStatement : public CStatement {
  public:
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    // Takes over the value expression (null for default).
    explicit CCaseStatement(CExpression* pValue);
    ~CCaseStatement() override;
    int GetStatementType() const override { return stmtCase; }
    bool CheckSemantics() override;

    CExpression* pValueExpression = nullptr;
};

class CDefaultStatement : public CCaseStatement {
  public:
    CDefaultStatement() : CCaseStatement(nullptr) {}
};

class CExpressionStatement : public CStatement {
  public:
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    CExpressionStatement() = default;
    explicit CExpressionStatement(CExpression* pExpr) : pExpression(pExpr) {}
    ~CExpressionStatement() override;
    int GetStatementType() const override { return stmtExpression; }
    bool CheckSemantics() override;
    void CheckMeaninglessStatement() override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;

    CExpression* pExpression = nullptr;
};

class CIfStatement : public CStatement {
  public:
    CIfStatement() = default;
    ~CIfStatement() override;
    int GetStatementType() const override { return stmtIf; }
    bool CheckSemantics() override;
    void PrepareCodeGeneration() override;
    void CheckMeaninglessStatement() override;
    void FindMainTaskSegment() override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    void ClearLabels() override;
    int CountReturnStatements() const override;
    void AllocateMemory(int32_t& nBlockSize, int32_t& nHighWaterMark, int32_t& nClass);
    void ResetAllocation();
    void AssignNestedBases(int32_t nBase);
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    void GenerateCodeSegmentBody();
    void ResolveLabels(CCodeSegment* pSegment);

    CExpression* pCondition = nullptr;
    CStatement* pThenStatement = nullptr;
    CStatement* pElseStatement = nullptr;
    CSourcePosition posElse; // {0, -1} without else
};

class CReturnStatement : public CStatement {
  public:
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    CReturnStatement() = default;
    ~CReturnStatement() override;
    int GetStatementType() const override { return stmtReturn; }
    bool CheckSemantics() override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    int CountReturnStatements() const override { return 1; }

    CExpression* pValueExpression = nullptr; // null for a bare return
};

// One declared variable of a declaration statement. Deleting a node deletes the rest of its
// chain; the symbol belongs to the symbol table.
class CVariableDeclaration : public CSyntaxNode {
  public:
    explicit CVariableDeclaration(CVariableSymbol* pSymbol);
    // Declares a variable: a name declared before at the current level is checked against the
    // earlier declaration (CheckVariableRedeclaration), which an extern or constant declaration
    // of the same type and bounds reuses; otherwise a new symbol is made. pProcedure is the
    // procedure of a parameter, null for a variable.
    CVariableDeclaration(const CDeclarationType& decl, const std::string& strName,
                         CProcedureSymbol* pProcedure, const CSourcePosition& position,
                         CBlockStatement* pBlock);
    ~CVariableDeclaration() override;
    // Prepares the variable's initialisation for code generation.
    virtual void PrepareInitialization();
    // The initialiser decides; a variable without one touches no variable, but may share
    // storage with anything (its place is not known yet).
    bool MayReferenceSymbol(CSymbol* pSymbol);
    bool MayAliasExpression(CExpression* pExpr);

    CVariableDeclaration* pNextDeclaration = nullptr;
    CVariableSymbol* pVariable = nullptr;
};

class CDeclarationStatement : public CStatement {
  public:
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    CDeclarationStatement() = default;
    ~CDeclarationStatement() override;
    int GetStatementType() const override { return stmtDeclaration; }
    bool CheckSemantics() override;
    void MakeInlineCopies() override;
    void FindMainTaskSegment() override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    // Appends a declaration at the end of the chain.
    void AddDeclaration(CVariableDeclaration* pDeclaration);

    CVariableDeclaration* pFirstDeclaration = nullptr;
};

class CTaskPrototypeStatement : public CStatement {
  public:
    CTaskPrototypeStatement(CProcedureSymbol* pTask, const CSourcePosition& position);
    int GetStatementType() const override { return stmtDeclaration; }

    CProcedureSymbol* pTaskSymbol = nullptr;
};

class CTypedefStatement : public CStatement {
  public:
    CTypedefStatement(CSymbol* pTypedef, const CSourcePosition& position);
    explicit CTypedefStatement(CSymbol* pTypedef);
    int GetStatementType() const override { return stmtDeclaration; }

    CSymbol* pTypedefSymbol = nullptr;
};

// The byte list of an intrinsic procedure: up to 15 operands, each a kind and an expression.
class CAsmStatement : public CStatement {
  public:
    static constexpr int nMaxOperands = 15;
    CAsmStatement();
    ~CAsmStatement() override;
    int GetStatementType() const override { return stmtAsm; }
    // Appends an operand; false (nothing taken) when the list is full.
    bool AddOperand(int32_t nKind, CExpression* pExpr);

    int32_t nOperandKinds[nMaxOperands];
    CExpression* pOperandExpressions[nMaxOperands];
    int32_t nOperandCount = 0;
};

// The temporary-word map of a block: one flag per word, kept as bits since every block carries
// one. It reads and writes like an array of 0/1 bytes: indexing, `map + i` as an iterator for the
// standard algorithms, and a range over all the words.
class CTemporaryWordMap {
  public:
    static constexpr int kWords = 512;

    class Reference {
      public:
        Reference(uint64_t& nWordIn, uint64_t nMaskIn) : nWord(nWordIn), nMask(nMaskIn) {}
        operator uint8_t() const { return (nWord & nMask) != 0 ? 1 : 0; }
        Reference& operator=(uint8_t b) {
            nWord = b ? (nWord | nMask) : (nWord & ~nMask);
            return *this;
        }
        Reference& operator=(const Reference& other) { return *this = uint8_t(other); }

      private:
        uint64_t& nWord;
        uint64_t nMask;
    };

    template <class Map, class Ref> class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = uint8_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Ref;
        Iterator() = default;
        Iterator(Map* pMapIn, int nIndexIn) : pMap(pMapIn), nIndex(nIndexIn) {}
        Ref operator*() const { return (*pMap)[nIndex]; }
        Iterator& operator++() {
            ++nIndex;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++nIndex;
            return before;
        }
        Iterator operator+(int n) const { return Iterator(pMap, nIndex + n); }
        bool operator==(const Iterator& other) const { return pMap == other.pMap && nIndex == other.nIndex; }

      private:
        Map* pMap = nullptr;
        int nIndex = 0;
    };
    using iterator = Iterator<CTemporaryWordMap, Reference>;
    using const_iterator = Iterator<const CTemporaryWordMap, uint8_t>;

    Reference operator[](int i) { return Reference(bits[size_t(i) / 64], uint64_t{1} << (i % 64)); }
    uint8_t operator[](int i) const { return (bits[size_t(i) / 64] >> (i % 64)) & 1; }
    iterator operator+(int i) { return iterator(this, i); }
    const_iterator operator+(int i) const { return const_iterator(this, i); }
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, kWords); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, kWords); }
    void Clear() {
        for (uint64_t& n : bits)
            n = 0;
    }
    bool AnyTaken() const {
        for (uint64_t n : bits)
            if (n)
                return true;
        return false;
    }

  private:
    uint64_t bits[kWords / 64] = {};
};

class CBlockStatement : public CStatement {
  public:
    static constexpr int nTemporaryWords = CTemporaryWordMap::kWords;
    // The kind is a literal: the block keeps a view of it, not a copy, since every block has one.
    explicit CBlockStatement(const char* pszKind);
    ~CBlockStatement() override;

    int GetStatementType() const override { return stmtBlock; }
    void MakeInlineCopies() override;
    void PrepareCodeGeneration() override;
    void GenerateCodeSegmentBody();
    bool PlaceConstantPoolListing();
    void AssignSubroutineNumbers() override;
    void CheckMeaninglessStatement() override;
    void FindMainTaskSegment() override;
    void GenerateStartCode();
    bool WriteListing(CDocumentWithText* pDocument, int nMode);
    void ResetBeforeCodeGeneration() override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    void ClearLabels() override;
    CStatement* FindStatementBySerial(uint32_t nSerialWanted) override;
    bool FindSerialPosition(uint32_t nSerialWanted, CSourcePosition& posOut) override;
    int CountReturnStatements() const override;
    CCodeSegment* GetEnclosingCodeSegment() override;
    CBlockStatement* GetEnclosingBreakTarget() override;
    bool AcceptsWindowTest(IStatementWindowTest* pWindow) override;
    int32_t SumChildValues() override;
    void RegisterCodeSegments();
    CProcedureSymbol* GetEnclosingProcedure() override;
    // Variable memory (memory_allocation.cpp).
    void AllocateMemory(int32_t& nBlockSize, int32_t& nHighWaterMark, int32_t& nClass);
    void GetMemoryNeeds(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass);
    void AssignBlockAddresses(int32_t nBaseAddress, int32_t& nSize, int32_t& nClass);
    void ResetAllocation();
    void AssignNestedBases(int32_t nBase);
    // Code (statement_generation.cpp).
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    void ResolveLabels(CCodeSegment* pSegment);
    // The entry and exit code around a block's children: scope, prolog, start and end labels.
    void GenerateEntryCode(const std::string& strName, CBlockStatement** ppSavedScope);
    void GenerateExitCode(CBlockStatement* pSavedScope);
    void GenerateProlog();
    void GenerateEpilog();
    // Each child's code, after its "Statement Code for line" comment.
    void GenerateChildStatements();
    void InitialiseBlockVariables();

    virtual CSourcePosition GetStartPosition() const { return pos; }
    // Makes the block the current scope and opens a symbol-table scope level; LeaveScope closes
    // it and makes the parent the current scope.
    virtual void EnterScope(CBlockStatement* pParent, CBlockStatement** ppSavedScope = nullptr);
    virtual void LeaveScope(CBlockStatement* pParent, CBlockStatement* pSavedScope = nullptr);
    virtual void ResetTemporaries();
    virtual bool IsTask() const { return false; }
    virtual bool IsInline() const { return false; }
    virtual bool IsBreakTarget() const { return false; }
    virtual bool IsContinueTarget() const { return false; }
    virtual std::string GetKindName() const { return "Statement Block"; }
    // Code generation's (temporaries.cpp): a base beyond the variable memory is refused.
    void SetTempBase(int32_t nByteOffset);
    int32_t GetTempBase() const { return nTempBase; }
    // Appends a statement to the child list.
    void AddChild(CStatement* pChild);
    // The continue label of a loop (null for other blocks).
    virtual CInstruction* GetContinueLabel() const { return nullptr; }

    CStatement* pFirstChild = nullptr;
    CInstruction* pStartLabel = nullptr;
    CInstruction* pEndLabel = nullptr;
    CBlockStatement* pParentBlock = nullptr;
    CTemporaryWordMap TemporaryWordMap;
    CSourcePosition posEnd;
    std::string_view strKindName;
    int32_t nTempBase = 0;
    int32_t nTempHighWaterMark = 0;
    int32_t nBlockAlignment = 2;
    int32_t nTempAlignment = 2;
    int32_t nBlockBaseAddress = 0; // where the block's variables start, for nested blocks
    int32_t nAllocatedClass = 1;   // the strongest class of the block and all it holds
    CDeferredInitializerList* pDeferredInitializers = nullptr;
    int32_t nScopeId = 0;
    // EnterScope opened a level (it is refused past the table's last level); LeaveScope closes
    // only a level this block opened.
    bool bScopeOpened = false;
};

class CForStatement : public CBlockStatement {
  public:
    CForStatement();
    ~CForStatement() override;
    int GetStatementType() const override { return stmtFor; }
    bool CheckSemantics() override;
    void PrepareCodeGeneration() override;
    void CheckMeaninglessStatement() override;
    void FindMainTaskSegment() override;
    bool MayReferenceSymbol(CSymbol* pSymbol) override;
    bool MayAliasExpression(CExpression* pExpr) override;
    void ClearLabels() override;
    int CountReturnStatements() const override;
    bool IsBreakTarget() const override { return true; }
    bool IsContinueTarget() const override { return true; }
    CBlockStatement* GetEnclosingBreakTarget() override { return this; }
    std::string GetKindName() const override { return GetLoopKindName(); }
    CInstruction* GetContinueLabel() const override { return pContinueLabel; }
    virtual std::string GetLoopKindName() const { return "For Block"; }
    void AllocateMemory(int32_t& nBlockSize, int32_t& nHighWaterMark, int32_t& nClass);
    void ResetAllocation();
    void AssignNestedBases(int32_t nBase);
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);
    void GenerateCodeSegmentBody();
    void ResolveLabels(CCodeSegment* pSegment);

    CStatement* pBody = nullptr;
    CStatement* pInitializer = nullptr;
    CExpression* pCondition = nullptr;
    CExpression* pUpdate = nullptr;
    CInstruction* pContinueLabel = nullptr;
    int32_t nLoopBlockSize = 0; // the loop's own block, where its body's memory begins
};

class CWhileStatement : public CForStatement {
  public:
    explicit CWhileStatement(bool bWhile) : bIsWhile(bWhile) {}
    int GetStatementType() const override { return bIsWhile ? stmtWhile : stmtUntil; }
    std::string GetLoopKindName() const override { return bIsWhile ? "While Block" : "Until Block"; }

    bool bIsWhile;
};

class CDoStatement : public CForStatement {
  public:
    CDoStatement() = default;
    int GetStatementType() const override { return bIsWhile ? stmtDoWhile : stmtDoUntil; }
    std::string GetLoopKindName() const override { return "Do Block"; }
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);

    bool bIsWhile = false; // set when the loop ends with while
};

class CRepeatStatement : public CForStatement {
  public:
    explicit CRepeatStatement(CExpression* pCount) : pCountExpression(pCount) {}
    ~CRepeatStatement() override;
    int GetStatementType() const override { return stmtDoWhile; }
    std::string GetLoopKindName() const override { return "Repeat Block"; }
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);

    CExpression* pCountExpression = nullptr;
};

// The Error for the 257th case label of a switch (the argument is the limit).
constexpr const char* kTooManyCasesMessage =
    "Too many 'case' labels in 'switch' statement. Max allowed is '%s'.";

// The 256 cases a switch can hold; filled by code generation.
class CSwitchCaseTable {
  public:
    static constexpr int nMaxCases = 256;
    struct Entry {
        int32_t nValue;
        int32_t nLabel;
        int32_t nAddress; // -1 until code is placed
    };
    CSwitchCaseTable() { Clear(); }
    virtual ~CSwitchCaseTable() = default;
    // Appends {value, label, -1}; false, and nothing stored, when the table is full.
    bool Add(int32_t nValue, int32_t nLabel);
    bool Contains(int32_t nValue) const;
    void RemoveAt(int nIndex);
    void Clear();
    void CopyFrom(const CSwitchCaseTable& other);
    bool IsFull() const { return nCount >= nMaxCases; }

    int32_t nCount = 0;
    Entry entries[nMaxCases];
    int32_t nExtra[2] = {0, 0};
};

class CSwitchStatement : public CBlockStatement {
  public:
    // Takes over the switch expression.
    explicit CSwitchStatement(CExpression* pExpr);
    ~CSwitchStatement() override;
    int GetStatementType() const override { return stmtSwitch; }
    bool CheckSemantics() override;
    bool IsBreakTarget() const override { return true; }
    CBlockStatement* GetEnclosingBreakTarget() override { return this; }
    std::string GetKindName() const override { return "Switch Block"; }
    // Enters a case value for code generation; the 257th is refused with an Error at pAt (the
    // case label), so nothing is ever written past the table.
    bool AddCase(int32_t nValue, int32_t nLabel, CSyntaxNode* pAt);
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);

    CInstruction* apCaseMarkers[CSwitchCaseTable::nMaxCases] = {};
    CInstruction* pDefaultTarget = nullptr;

    CExpression* pSwitchExpression = nullptr;
    CSwitchCaseTable caseTable;
};

class CMonitorStatement : public CBlockStatement {
  public:
    static constexpr int nMaxCatches = 16;
    // Takes over the event expression.
    explicit CMonitorStatement(CExpression* pEvents);
    ~CMonitorStatement() override;
    int GetStatementType() const override { return stmtMonitor; }
    std::string GetKindName() const override { return GetMonitorKindName(); }
    virtual std::string GetMonitorKindName() const { return "Monitor Block"; }
    // Stores a catch clause (event mask 0 catches everything); a 17th clause is refused with an
    // Error at the catch token and its block deleted.
    bool AddCatch(int32_t nEventMask, CBlockStatement* pBlock, const CSourcePosition& posCatch);
    void AllocateMemory(int32_t& nBlockSize, int32_t& nHighWaterMark, int32_t& nClass);
    void AssignNestedBases(int32_t nBase);
    void ResetAllocation();
    void Accept(IStatementVisitor& visitor) override;
    void GenerateOwnCode(COperand& opResult);

    CExpression* pEventExpression = nullptr;
    int32_t nCatchCount = 0;
    int32_t nCatchEventMasks[nMaxCatches] = {};
    CBlockStatement* pCatchBlocks[nMaxCatches] = {};
    CSourcePosition posCatches[nMaxCatches];
};

// The end label of the statement's break target, null without one.
CInstruction* GetEnclosingBreakLabel(CStatement* pStatement);
// The continue label of the nearest loop around the statement, null without one.
CInstruction* FindContinueTarget(CStatement* pStatement);
