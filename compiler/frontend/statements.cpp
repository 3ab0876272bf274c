// Statement nodes: construction, ownership, the statement-list deletion, the walks that the
// front end runs over the tree (main task, meaningless statements, returns, serial look-ups,
// reference and alias questions) and the base behaviour of the operations later phases fill in.
// The semantic checks of the statements are in statement_checks.cpp.
#include "compiler/frontend/statements.h"

#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializer_queries.h"
#include "compiler/frontend/parser_state.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"

#include <cstring>

// ---- CStatement --------------------------------------------------------------------------------

CStatement::CStatement() {
    // The flag is computed once, from the position held at this moment; assigning pos later does
    // not refresh it. DeleteStatementChain relies on it to decide whether a node may be deleted.
    bInSystemIncludeFile = IsSystemIncludeFile(pos.nFileIndex);
}

// The rest of the list is detached before it is deleted, so a long run of siblings is freed by the
// loop in DeleteStatementChain and not by one nested destructor call per statement.
CStatement::~CStatement() {
    CStatement* pRest = pNextStatement;
    pNextStatement = nullptr;
    DeleteStatementChain(pRest);
}

// Walks the sibling list and deletes each node, except those flagged as coming from a system
// include file, which are unlinked and left allocated. With A, B, C where B carries the flag, A
// and C are deleted and B survives with a null link. A null head does nothing.
void DeleteStatementChain(CStatement* pHead) {
    while (pHead) {
        // The successor has to be read first, because the node may be gone after the delete below.
        CStatement* pNext = pHead->pNextStatement;
        // With the link cleared, the node's own destructor finds no siblings and cannot free nodes
        // this loop has yet to reach.
        pHead->pNextStatement = nullptr;
        if (!pHead->bInSystemIncludeFile)
            delete pHead;
        pHead = pNext;
    }
}

// A statement type without checks of its own passes.
bool CStatement::CheckSemantics() {
    return true;
}
void CStatement::GenerateOwnCode(COperand& /*opResult*/) {}
// The overrides below have the same text but not the same effect: the static type of *this selects
// the Visit overload. A statement class that lacks its own override is therefore visited as its
// nearest base that has one.
void CStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CBreakStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CContinueStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CGotoStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CLabelStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CCaseStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CExpressionStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CIfStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CReturnStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CDeclarationStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CBlockStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CForStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CDoStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CRepeatStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CSwitchStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
void CMonitorStatement::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}
// The empty bodies here let containers call each walk on any child without testing its type; a
// statement that has nothing to do in a phase simply inherits them.
void CStatement::MakeInlineCopies() {}
void CStatement::PrepareCodeGeneration() {}
void CStatement::AssignSubroutineNumbers() {}
void CStatement::CheckMeaninglessStatement() {}
void CStatement::FindMainTaskSegment() {}
void CStatement::GeneratePrologCode() {}
void CStatement::GenerateEpilogCode() {}
void CStatement::DumpStatement(CDocumentWithText* /*pDocument*/, const std::string& /*strHeader*/) {}
void CStatement::DumpIndented(CDocumentWithText* /*pDocument*/) {}
void CStatement::DumpChildren(CDocumentWithText* /*pDocument*/) {}
void CStatement::ResetBeforeCodeGeneration() {}
// The base has no expressions to look into and answers no. A statement that holds expressions must
// override this, or its references stay invisible to the enclosing blocks.
bool CStatement::MayReferenceSymbol(CSymbol* /*pSymbol*/) {
    return false;
}
bool CStatement::MayAliasExpression(CExpression* /*pExpression*/) {
    return false;
}
void CStatement::ClearLabels() {}
bool CStatement::IsNullStatement() const {
    return false;
}

// Without children to search, a statement can only match its own serial. Blocks extend this to
// their child list.
CStatement* CStatement::FindStatementBySerial(uint32_t nSerialWanted) {
    return nSerial == nSerialWanted ? this : nullptr;
}

// Returning false leaves the output position untouched.
bool CStatement::FindSerialPosition(uint32_t /*nSerialWanted*/, CSourcePosition& /*posOut*/) {
    return false;
}
void CStatement::SetSegmentValue(int32_t /*nValue*/) {}
int32_t CStatement::GetSegmentValue() const {
    return 0;
}
int CStatement::CountReturnStatements() const {
    return 0;
}

// A plain statement asks the scope that is current in the compilation, so the answer depends on
// when the call is made. Blocks override this and follow their own parent link instead. Outside
// any scope the result is null.
CCodeSegment* CStatement::GetEnclosingCodeSegment() {
    return TheCompilation().pCurrentScope ? TheCompilation().pCurrentScope->GetEnclosingCodeSegment()
                                          : nullptr;
}

CBlockStatement* CStatement::GetEnclosingBreakTarget() {
    return TheCompilation().pCurrentScope ? TheCompilation().pCurrentScope->GetEnclosingBreakTarget()
                                          : nullptr;
}

// Accepting by default means that a plain statement never makes the test of its enclosing block
// fail.
bool CStatement::AcceptsWindowTest(IStatementWindowTest* /*pWindow*/) {
    return true;
}
int32_t CStatement::SumChildValues() {
    return 0;
}

CProcedureSymbol* CStatement::GetEnclosingProcedure() {
    return TheCompilation().pCurrentScope ? TheCompilation().pCurrentScope->GetEnclosingProcedure() : nullptr;
}

// ---- simple statements -------------------------------------------------------------------------

CGotoStatement::CGotoStatement(const std::string& strLabel) : strLabelName(strLabel) {}
void CGotoStatement::PrepareCodeGeneration() {}

CLabelStatement::CLabelStatement(const std::string& strLabel) : strLabelName(strLabel) {}

// The statement takes ownership of the value expression, which its destructor deletes.
CCaseStatement::CCaseStatement(CExpression* pValue) : pValueExpression(pValue) {}
CCaseStatement::~CCaseStatement() {
    delete pValueExpression;
}

CExpressionStatement::~CExpressionStatement() {
    delete pExpression;
}

// The expression was checked at statement level when it was parsed.
bool CExpressionStatement::CheckSemantics() {
    return true;
}

void CExpressionStatement::CheckMeaninglessStatement() {
    if (pExpression)
        pExpression->IsMeaninglessStatement(true);
}

// A statement without an expression references nothing, so null gives false here and in the alias
// query.
bool CExpressionStatement::MayReferenceSymbol(CSymbol* pSymbol) {
    return pExpression && pExpression->MayReferenceSymbol(pSymbol);
}

bool CExpressionStatement::MayAliasExpression(CExpression* pExpr) {
    return pExpression && pExpression->MayAliasExpression(pExpr);
}

// The condition is deleted directly, but the branches go through DeleteStatementChain so that
// linked siblings are freed and nodes from system include files are spared.
CIfStatement::~CIfStatement() {
    delete pCondition;
    DeleteStatementChain(pThenStatement);
    DeleteStatementChain(pElseStatement);
}

// Either branch may be null. The call reaches just the head of each branch; statements inside a
// block are reached through that block's own walk.
void CIfStatement::PrepareCodeGeneration() {
    if (pThenStatement)
        pThenStatement->PrepareCodeGeneration();
    if (pElseStatement)
        pElseStatement->PrepareCodeGeneration();
}

void CIfStatement::CheckMeaninglessStatement() {
    if (pThenStatement)
        pThenStatement->CheckMeaninglessStatement();
    if (pElseStatement)
        pElseStatement->CheckMeaninglessStatement();
}

void CIfStatement::FindMainTaskSegment() {
    if (pThenStatement)
        pThenStatement->FindMainTaskSegment();
    if (pElseStatement)
        pElseStatement->FindMainTaskSegment();
}

// The condition counts as well as the branches. Evaluation stops at the first part that says yes,
// so the later parts may not be asked.
bool CIfStatement::MayReferenceSymbol(CSymbol* pSymbol) {
    return (pCondition && pCondition->MayReferenceSymbol(pSymbol)) ||
           (pThenStatement && pThenStatement->MayReferenceSymbol(pSymbol)) ||
           (pElseStatement && pElseStatement->MayReferenceSymbol(pSymbol));
}

bool CIfStatement::MayAliasExpression(CExpression* pExpr) {
    return (pCondition && pCondition->MayAliasExpression(pExpr)) ||
           (pThenStatement && pThenStatement->MayAliasExpression(pExpr)) ||
           (pElseStatement && pElseStatement->MayAliasExpression(pExpr));
}

void CIfStatement::ClearLabels() {
    if (pThenStatement)
        pThenStatement->ClearLabels();
    if (pElseStatement)
        pElseStatement->ClearLabels();
}

// The counts of the branches are added, not compared: branches that answer 1 and 2 give 3,
// although a single run takes one of them.
int CIfStatement::CountReturnStatements() const {
    return (pThenStatement ? pThenStatement->CountReturnStatements() : 0) +
           (pElseStatement ? pElseStatement->CountReturnStatements() : 0);
}

CReturnStatement::~CReturnStatement() {
    delete pValueExpression;
}

bool CReturnStatement::MayReferenceSymbol(CSymbol* pSymbol) {
    return pValueExpression && pValueExpression->MayReferenceSymbol(pSymbol);
}

bool CReturnStatement::MayAliasExpression(CExpression* pExpr) {
    return pValueExpression && pValueExpression->MayAliasExpression(pExpr);
}

// ---- declarations ------------------------------------------------------------------------------

CVariableDeclaration::CVariableDeclaration(CVariableSymbol* pSymbol) : pVariable(pSymbol) {}

// Iteratively, so that a long declaration list does not recurse once per variable.
CVariableDeclaration::~CVariableDeclaration() {
    // Detaching the tail first means each declaration deleted in the loop has a null link, so its
    // own destructor has nothing left to loop over. The variable symbol is not deleted here.
    CVariableDeclaration* pRest = pNextDeclaration;
    pNextDeclaration = nullptr;
    while (pRest) {
        CVariableDeclaration* pNext = pRest->pNextDeclaration;
        pRest->pNextDeclaration = nullptr;
        delete pRest;
        pRest = pNext;
    }
}

// Variables without an initialiser produce no call to the code generator.
void CVariableDeclaration::PrepareInitialization() {
    if (pVariable && pVariable->pInitializer)
        CodeGeneration().GenerateInitializer(*pVariable);
}

bool CVariableDeclaration::MayReferenceSymbol(CSymbol* pSymbol) {
    if (!pVariable || !pVariable->pInitializer)
        return false;
    return InitializerMayReferenceSymbol(pVariable->pInitializer, pSymbol);
}

bool CVariableDeclaration::MayAliasExpression(CExpression* pExpr) {
    // The two early answers differ: no variable means no alias, while a variable without an
    // initialiser is reported as a possible alias because there is no value to examine. The
    // reference query above answers false in that second case.
    if (!pVariable)
        return false;
    if (!pVariable->pInitializer)
        return true;
    return InitializerMayAliasExpression(pVariable->pInitializer, pExpr);
}

CDeclarationStatement::~CDeclarationStatement() {
    // Deleting the head is enough, because its destructor frees the declarations linked behind it.
    delete pFirstDeclaration;
}

// Appends at the tail, so the list keeps the order of the calls, which is also the order in which
// FindMainTaskSegment prepares the initialisers. The declaration becomes owned by this statement.
// Each call walks the whole list.
void CDeclarationStatement::AddDeclaration(CVariableDeclaration* pDeclaration) {
    if (!pFirstDeclaration) {
        pFirstDeclaration = pDeclaration;
        return;
    }
    CVariableDeclaration* pLast = pFirstDeclaration;
    while (pLast->pNextDeclaration)
        pLast = pLast->pNextDeclaration;
    pLast->pNextDeclaration = pDeclaration;
}

// Each initialiser checks its values; the answer is not used further.
bool CDeclarationStatement::CheckSemantics() {
    for (CVariableDeclaration* p = pFirstDeclaration; p; p = p->pNextDeclaration)
        if (p->pVariable && p->pVariable->pInitializer)
            CheckInitializerValues(p->pVariable->pInitializer);
    return true;
}

void CDeclarationStatement::MakeInlineCopies() {}

// For declarations this walk does real work: it has the code generator produce the initialiser of
// each variable, in list order. Running it twice would request the initialisers twice.
void CDeclarationStatement::FindMainTaskSegment() {
    for (CVariableDeclaration* p = pFirstDeclaration; p; p = p->pNextDeclaration)
        p->PrepareInitialization();
}

bool CDeclarationStatement::MayReferenceSymbol(CSymbol* pSymbol) {
    for (CVariableDeclaration* p = pFirstDeclaration; p; p = p->pNextDeclaration)
        if (p->MayReferenceSymbol(pSymbol))
            return true;
    return false;
}

// One declaration without an initialiser is enough to make the whole statement a possible alias,
// since CVariableDeclaration answers true for it.
bool CDeclarationStatement::MayAliasExpression(CExpression* pExpr) {
    for (CVariableDeclaration* p = pFirstDeclaration; p; p = p->pNextDeclaration)
        if (p->MayAliasExpression(pExpr))
            return true;
    return false;
}

CTaskPrototypeStatement::CTaskPrototypeStatement(CProcedureSymbol* pTask, const CSourcePosition& position)
    : pTaskSymbol(pTask) {
    // pos belongs to the base class and so cannot appear in the initialiser list. The base
    // constructor has already run and set its include-file flag by this point.
    pos = position;
}

CTypedefStatement::CTypedefStatement(CSymbol* pTypedef, const CSourcePosition& position)
    : pTypedefSymbol(pTypedef) {
    pos = position;
}

CTypedefStatement::CTypedefStatement(CSymbol* pTypedef) : pTypedefSymbol(pTypedef) {}

CAsmStatement::CAsmStatement() {
    // Clearing all slots, and not just those in use, is what lets the destructor delete every slot
    // without looking at nOperandCount.
    for (int i = 0; i < nMaxOperands; ++i) {
        nOperandKinds[i] = 0;
        pOperandExpressions[i] = nullptr;
    }
}

CAsmStatement::~CAsmStatement() {
    for (int i = 0; i < nMaxOperands; ++i)
        delete pOperandExpressions[i];
}

// On success the statement owns the expression. When the table is full it returns false and stores
// nothing, so the expression stays with the caller; AddCatch behaves differently and deletes the
// block it refuses.
bool CAsmStatement::AddOperand(int32_t nKind, CExpression* pExpr) {
    if (nOperandCount >= nMaxOperands)
        return false;
    nOperandKinds[nOperandCount] = nKind;
    pOperandExpressions[nOperandCount] = pExpr;
    ++nOperandCount;
    return true;
}

// ---- blocks ------------------------------------------------------------------------------------

CBlockStatement::CBlockStatement(const char* pszKind)
    : pParentBlock(TheCompilation().pCurrentScope), strKindName(pszKind) {
    // The parent was taken from the current scope in the initialiser list, so a block has to be
    // constructed while its enclosing block is current. Later upward look-ups depend on that link.
    TemporaryWordMap.Clear();
    // Until a real end is recorded, the block ends where it starts.
    posEnd = pos;
}

CBlockStatement::~CBlockStatement() {
    // If the block dies while it is still the current scope, the scope falls back to the parent;
    // otherwise the compilation would keep a pointer to a deleted block.
    if (TheCompilation().pCurrentScope == this)
        TheCompilation().pCurrentScope = pParentBlock;
    DeleteStatementChain(pFirstChild);
    pFirstChild = nullptr;
}

// Appends at the tail and takes ownership. Null is ignored, and a child that already has siblings
// linked behind it brings them all along. A statement must not be added to two lists, since each
// owner would delete it.
void CBlockStatement::AddChild(CStatement* pChild) {
    if (!pChild)
        return;
    if (!pFirstChild) {
        pFirstChild = pChild;
        return;
    }
    CStatement* pLast = pFirstChild;
    while (pLast->pNextStatement)
        pLast = pLast->pNextStatement;
    pLast->pNextStatement = pChild;
}

void CBlockStatement::MakeInlineCopies() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        p->MakeInlineCopies();
}

void CBlockStatement::PrepareCodeGeneration() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        p->PrepareCodeGeneration();
}

void CBlockStatement::AssignSubroutineNumbers() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        p->AssignSubroutineNumbers();
}

void CBlockStatement::CheckMeaninglessStatement() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        p->CheckMeaninglessStatement();
}

// Tasks and procedures run their own walk at the end of their bodies.
void CBlockStatement::FindMainTaskSegment() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement) {
        const int nType = p->GetStatementType();
        if (nType != stmtProcedure && nType != stmtTask)
            p->FindMainTaskSegment();
    }
}

void CBlockStatement::ResetBeforeCodeGeneration() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        p->ResetBeforeCodeGeneration();
}

bool CBlockStatement::MayReferenceSymbol(CSymbol* pSymbol) {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        if (p->MayReferenceSymbol(pSymbol))
            return true;
    return false;
}

bool CBlockStatement::MayAliasExpression(CExpression* pExpr) {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        if (p->MayAliasExpression(pExpr))
            return true;
    return false;
}

void CBlockStatement::ClearLabels() {
    // GetEnclosingBreakLabel reads this pointer, so after clearing it returns null for this block
    // until a new label is set.
    pEndLabel = nullptr;
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        p->ClearLabels();
}

// Searches depth first, the block itself before its children, and returns the first match in list
// order.
CStatement* CBlockStatement::FindStatementBySerial(uint32_t nSerialWanted) {
    if (nSerial == nSerialWanted)
        return this;
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        if (CStatement* pFound = p->FindStatementBySerial(nSerialWanted))
            return pFound;
    return nullptr;
}

// Only the children are asked; the block's own serial is not compared here. The child that returns
// true is the one expected to have filled in the position.
bool CBlockStatement::FindSerialPosition(uint32_t nSerialWanted, CSourcePosition& posOut) {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        if (p->FindSerialPosition(nSerialWanted, posOut))
            return true;
    return false;
}

int CBlockStatement::CountReturnStatements() const {
    int nCount = 0;
    for (const CStatement* p = pFirstChild; p; p = p->pNextStatement)
        nCount += p->CountReturnStatements();
    return nCount;
}

// Goes up through the stored parent, so unlike the base version the answer does not change with
// the current scope. The climb ends at an override that answers or at a block without a parent,
// which gives null.
CCodeSegment* CBlockStatement::GetEnclosingCodeSegment() {
    return pParentBlock ? pParentBlock->GetEnclosingCodeSegment() : nullptr;
}

// An ordinary block is not a break target itself and passes the question outwards.
CBlockStatement* CBlockStatement::GetEnclosingBreakTarget() {
    return pParentBlock ? pParentBlock->GetEnclosingBreakTarget() : nullptr;
}

// If the window accepts the block, its children are not asked. If it refuses, the block can still
// pass as long as each child does, so an empty block is accepted either way. A null window leaves
// the decision to the children.
bool CBlockStatement::AcceptsWindowTest(IStatementWindowTest* pWindow) {
    if (pWindow && pWindow->AcceptsStatement(this))
        return true;
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        if (!p->AcceptsWindowTest(pWindow))
            return false;
    return true;
}

int32_t CBlockStatement::SumChildValues() {
    int32_t nSum = 0;
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        nSum += p->SumChildValues();
    return nSum;
}

CProcedureSymbol* CBlockStatement::GetEnclosingProcedure() {
    return pParentBlock ? pParentBlock->GetEnclosingProcedure() : nullptr;
}

// Makes this block current and tries to open a symbol table level. The previous scope is handed
// back through ppSavedScope when the caller supplies it. Without a symbol table only the current
// scope changes and bScopeOpened stays false.
void CBlockStatement::EnterScope(CBlockStatement* /*pParent*/, CBlockStatement** ppSavedScope) {
    if (ppSavedScope)
        *ppSavedScope = TheCompilation().pCurrentScope;
    TheCompilation().pCurrentScope = this;
    bScopeOpened = false;
    if (!TheCompilation().pCurrentSymbolTable)
        return;
    // PushScope may refuse, and the change in level is how that is noticed: going from 3 to 4
    // means a level was opened, staying at 3 means it was not.
    const int nLevelBefore = TheCompilation().pCurrentSymbolTable->nScopeLevel;
    PushScope(TheCompilation().pCurrentSymbolTable, nScopeId);
    bScopeOpened = TheCompilation().pCurrentSymbolTable->nScopeLevel != nLevelBefore;
    // A refused level was reported Fatal ("Too many scope levels"): the symbols of the blocks
    // inside would land in the enclosing level, so the parse goes no further.
    if (!bScopeOpened && TheCompilation().nCompilePass == passBuildSyntax)
        AbandonParse();
}

// The scope restored is the pParent argument, not the saved scope, so the caller must pass the
// right block.
void CBlockStatement::LeaveScope(CBlockStatement* pParent, CBlockStatement* /*pSavedScope*/) {
    // Closing a level this block never opened would close its parent's.
    if (TheCompilation().pCurrentSymbolTable && bScopeOpened)
        PopScope(TheCompilation().pCurrentSymbolTable);
    // Resetting the flag keeps a second call from popping another level.
    bScopeOpened = false;
    TheCompilation().pCurrentScope = pParent;
}

void CBlockStatement::ResetTemporaries() {
    TemporaryWordMap.Clear();
}

// ---- loops -------------------------------------------------------------------------------------

CForStatement::CForStatement() : CBlockStatement("For block") {}

// The body and initialiser are held apart from the child list, which the base destructor frees
// afterwards. A statement placed both here and in that list would be deleted twice.
CForStatement::~CForStatement() {
    DeleteStatementChain(pBody);
    DeleteStatementChain(pInitializer);
    delete pCondition;
    delete pUpdate;
}

// The base walk covers the child list only, so the body needs its own call; the other loop walks
// follow the same pattern.
void CForStatement::PrepareCodeGeneration() {
    CBlockStatement::PrepareCodeGeneration();
    if (pBody)
        pBody->PrepareCodeGeneration();
}

void CForStatement::CheckMeaninglessStatement() {
    CBlockStatement::CheckMeaninglessStatement();
    if (pBody)
        pBody->CheckMeaninglessStatement();
}

void CForStatement::FindMainTaskSegment() {
    CBlockStatement::FindMainTaskSegment();
    if (pBody)
        pBody->FindMainTaskSegment();
}

// Header expressions, body and child list can each hold a reference, and one yes settles it.
// Leaving a part out would make the answer wrongly negative.
bool CForStatement::MayReferenceSymbol(CSymbol* pSymbol) {
    return (pInitializer && pInitializer->MayReferenceSymbol(pSymbol)) ||
           (pCondition && pCondition->MayReferenceSymbol(pSymbol)) ||
           (pUpdate && pUpdate->MayReferenceSymbol(pSymbol)) ||
           (pBody && pBody->MayReferenceSymbol(pSymbol)) || CBlockStatement::MayReferenceSymbol(pSymbol);
}

bool CForStatement::MayAliasExpression(CExpression* pExpr) {
    return (pInitializer && pInitializer->MayAliasExpression(pExpr)) ||
           (pCondition && pCondition->MayAliasExpression(pExpr)) ||
           (pUpdate && pUpdate->MayAliasExpression(pExpr)) || (pBody && pBody->MayAliasExpression(pExpr)) ||
           CBlockStatement::MayAliasExpression(pExpr);
}

void CForStatement::ClearLabels() {
    CBlockStatement::ClearLabels();
    if (pBody)
        pBody->ClearLabels();
}

// A return inside the loop's body counts too.
int CForStatement::CountReturnStatements() const {
    return CBlockStatement::CountReturnStatements() + (pBody ? pBody->CountReturnStatements() : 0);
}

CRepeatStatement::~CRepeatStatement() {
    delete pCountExpression;
}

// ---- switch ------------------------------------------------------------------------------------

bool CSwitchCaseTable::Add(int32_t nValue, int32_t nLabel) {
    // A full table refuses the entry and stays unchanged. Duplicates are not detected here; a
    // caller that cares has to ask Contains first.
    if (nCount < 0 || nCount >= nMaxCases)
        return false;
    entries[nCount] = Entry{nValue, nLabel, -1};
    ++nCount;
    return true;
}

bool CSwitchCaseTable::Contains(int32_t nValue) const {
    // The second bound keeps the scan inside the array even if nCount were larger than its size.
    for (int i = 0; i < nCount && i < nMaxCases; ++i)
        if (entries[i].nValue == nValue)
            return true;
    return false;
}

// Later entries move down one place, so the order is kept: removing index 1 from 10, 20, 30 leaves
// 10, 30 with a count of 2. An index out of range is ignored.
void CSwitchCaseTable::RemoveAt(int nIndex) {
    if (nIndex < 0 || nIndex >= nCount)
        return;
    for (int i = nIndex; i + 1 < nCount; ++i)
        entries[i] = entries[i + 1];
    --nCount;
}

void CSwitchCaseTable::Clear() {
    nCount = 0;
    for (Entry& e : entries)
        e = Entry{0, 0, 0};
}

// Only the slots in use are copied; anything beyond the new count keeps its old content and is not
// looked at by Contains.
void CSwitchCaseTable::CopyFrom(const CSwitchCaseTable& other) {
    nCount = other.nCount;
    for (int i = 0; i < other.nCount && i < nMaxCases; ++i)
        entries[i] = other.entries[i];
    nExtra[0] = other.nExtra[0];
    nExtra[1] = other.nExtra[1];
}

CSwitchStatement::CSwitchStatement(CExpression* pExpr)
    : CBlockStatement("Switch block"), pSwitchExpression(pExpr) {}

CSwitchStatement::~CSwitchStatement() {
    delete pSwitchExpression;
}

bool CSwitchStatement::AddCase(int32_t nValue, int32_t nLabel, CSyntaxNode* pAt) {
    // False means the case was not recorded and an error was reported, at pAt if given and
    // otherwise at the switch itself. The casts there give both arms of the conditional a common
    // type.
    if (caseTable.Add(nValue, nLabel))
        return true;
    ReportAtNode(pAt ? static_cast<CSyntaxObject*>(pAt) : static_cast<CSyntaxObject*>(this), sevError,
                 kTooManyCasesMessage, std::to_string(CSwitchCaseTable::nMaxCases));
    return false;
}

// ---- monitor -----------------------------------------------------------------------------------

CMonitorStatement::CMonitorStatement(CExpression* pEvents)
    : CBlockStatement("Monitor block"), pEventExpression(pEvents) {}

CMonitorStatement::~CMonitorStatement() {
    delete pEventExpression;
    // Visits just the slots that AddCatch filled. The monitor's own children are freed by the base
    // destructor.
    for (int i = 0; i < nCatchCount && i < nMaxCatches; ++i)
        DeleteStatementChain(pCatchBlocks[i]);
}

bool CMonitorStatement::AddCatch(int32_t nEventMask, CBlockStatement* pBlock,
                                 const CSourcePosition& posCatch) {
    if (nCatchCount >= nMaxCatches) {
        ReportAt(posCatch, sevError, "Too many 'catch' clauses in 'monitor' statement. Max allowed is '%d'.",
                 nMaxCatches);
        // The block is taken over even when it is refused, so the caller must not use it after a
        // false result.
        DeleteStatementChain(pBlock);
        return false;
    }
    // The three arrays share one index, and the count is raised last, after the slot is completely
    // filled.
    nCatchEventMasks[nCatchCount] = nEventMask;
    pCatchBlocks[nCatchCount] = pBlock;
    posCatches[nCatchCount] = posCatch;
    ++nCatchCount;
    return true;
}

// ---- tree functions ----------------------------------------------------------------------------

CInstruction* GetEnclosingBreakLabel(CStatement* pStatement) {
    // The result is null when nothing encloses the statement that can be broken out of, and also
    // when the target has no end label at the moment.
    CBlockStatement* pTarget = pStatement ? pStatement->GetEnclosingBreakTarget() : nullptr;
    return pTarget ? pTarget->pEndLabel : nullptr;
}

// Climbs from one break target to the next until one also accepts continue. A target that only
// supports break is stepped over, so continue reaches the loop around it.
CInstruction* FindContinueTarget(CStatement* pStatement) {
    CBlockStatement* pTarget = pStatement ? pStatement->GetEnclosingBreakTarget() : nullptr;
    while (pTarget) {
        if (pTarget->IsContinueTarget())
            return pTarget->GetContinueLabel();
        // The search resumes at the parent, because a break target asked directly may simply
        // return itself.
        CBlockStatement* pNext =
            pTarget->pParentBlock ? pTarget->pParentBlock->GetEnclosingBreakTarget() : nullptr;
        // Getting the same block back would repeat forever, so the search gives up and returns
        // null.
        if (pNext == pTarget)
            break;
        pTarget = pNext;
    }
    return nullptr;
}
