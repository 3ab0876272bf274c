// Semantic checks of statements, run once each statement is parsed: case labels, switch, loop
// conditions, return values and the declaration of a name declared before.
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "compiler/frontend/tokenizer.h"

// ---- case and default --------------------------------------------------------------------------

bool CCaseStatement::CheckSemantics() {
    // The flag collects failures so that one label can get more than one report: a label outside a
    // switch still has its value tested for being constant.
    bool bSound = true;
    CBlockStatement* pTarget = GetEnclosingBreakTarget();
    CSwitchStatement* pSwitch = nullptr;
    // The nearest break target decides, not just any enclosing switch. A label inside a loop that
    // stands in a switch has the loop as its target and is refused.
    if (pTarget && pTarget->GetStatementType() == stmtSwitch)
        pSwitch = static_cast<CSwitchStatement*>(pTarget);
    else {
        ReportAtCurrentToken(sevError, "'case' statement must be within a  'switch' statement block");
        bSound = false;
    }
    if (!pValueExpression)
        return bSound; // default
    // This returns at once, so the type check below only ever sees a constant value.
    if (!pValueExpression->IsConstant()) {
        ReportAtCurrentToken(sevError, "'case' statement expression must have constant value");
        return false;
    }
    // pSwitch is null after the report above, and then there is no type to hold the value against.
    if (pSwitch && pSwitch->pSwitchExpression) {
        CTypeDescriptor switchType;
        // The label is checked against the type of the switch expression itself, whereas
        // CSwitchStatement::CheckSemantics checks that expression against int.
        pSwitch->pSwitchExpression->GetResultType(switchType);
        if (!CheckAssignTo(pValueExpression, switchType, false))
            bSound = false;
    }
    return bSound;
}

// ---- switch ------------------------------------------------------------------------------------

namespace {

// Counts the case labels that belong to the switch (those whose break target it is: labels in
// plain blocks, monitors and if branches inside it, not in nested loops or switches) and reports
// the first one past the table's size.
void CountCaseLabels(CStatement* pStatement, int& nCount, bool& bReported) {
    for (; pStatement; pStatement = pStatement->pNextStatement) {
        const int nType = pStatement->GetStatementType();
        if (nType == stmtCase) {
            // The count is raised before the comparison, so a switch with exactly nMaxCases labels
            // passes and label nMaxCases + 1 is the one reported. Count and flag are references
            // shared by the whole recursion, which limits the switch to one such message.
            if (++nCount > CSwitchCaseTable::nMaxCases && !bReported) {
                ReportAtNode(pStatement, sevError, kTooManyCasesMessage,
                             std::to_string(CSwitchCaseTable::nMaxCases));
                bReported = true;
            }
        } else if (nType == stmtIf) {
            auto* pIf = static_cast<CIfStatement*>(pStatement);
            // A missing branch is a null pointer, which the loop at the top takes as an empty
            // list.
            CountCaseLabels(pIf->pThenStatement, nCount, bReported);
            CountCaseLabels(pIf->pElseStatement, nCount, bReported);
        } else if (nType == stmtBlock || nType == stmtMonitor) {
            auto* pBlock = static_cast<CBlockStatement*>(pStatement);
            CountCaseLabels(pBlock->pFirstChild, nCount, bReported);
            if (nType == stmtMonitor) {
                // Catch blocks hang off the monitor's own array, not its child chain, so they need
                // a walk of their own. The second bound keeps the index inside the array whatever
                // the count says.
                auto* pMonitor = static_cast<CMonitorStatement*>(pStatement);
                for (int i = 0; i < pMonitor->nCatchCount && i < CMonitorStatement::nMaxCatches; ++i)
                    CountCaseLabels(pMonitor->pCatchBlocks[i], nCount, bReported);
            }
        }
    }
}

} // namespace

bool CSwitchStatement::CheckSemantics() {
    // By the time this runs ParseSwitch has read the whole body, so the child chain is complete.
    bool bSound = true;
    if (pSwitchExpression && !CheckAssignTo(pSwitchExpression, g_typeInt, false))
        bSound = false;
    // Reported where the fault is: the check runs after the body's closing brace, when the
    // current token may already stand on a later line.
    if (!pFirstChild) {
        ReportTextAtNode(this, sevError,
                         "'switch' statement block must have at least one 'case/default' statement");
        // Without a first child there is nothing for the checks below to look at, and they
        // dereference it.
        return false;
    }
    if (pFirstChild->GetStatementType() != stmtCase) {
        ReportTextAtNode(pFirstChild, sevError,
                         "'switch' statement block must start with 'case/default' statement");
        bSound = false;
    }
    // The labels are counted even when the block starts wrongly, so both faults show in one
    // compile.
    int nCount = 0;
    bool bReported = false;
    CountCaseLabels(pFirstChild, nCount, bReported);
    return bSound && !bReported;
}

// ---- loops -------------------------------------------------------------------------------------

bool CForStatement::CheckSemantics() {
    // An omitted condition, as in "for (;;)", is valid and has no type to check.
    if (!pCondition)
        return true;
    return CheckAssignTo(pCondition, g_typeInt, true);
}

// ---- return ------------------------------------------------------------------------------------

bool CReturnStatement::CheckSemantics() {
    CProcedureSymbol* pProcedure = GetEnclosingProcedure();
    // A return with no enclosing procedure is accepted here without any check of its value.
    if (!pProcedure)
        return true;
    // The two forms are tested against the procedure in opposite ways: "return;" is wrong unless
    // the procedure is void, and "return x;" is wrong when it is. Only a value in a non-void
    // procedure reaches the type check at the end.
    if (!pValueExpression) {
        if (!pProcedure->IsVoid()) {
            ReportTextAtNode(this, sevSevere, "Function must return a value");
            return false;
        }
        return true;
    }
    if (pProcedure->IsVoid()) {
        ReportTextAtNode(this, sevSevere, "'void' function cannot return a value");
        return false;
    }
    return CheckAssignTo(pValueExpression, pProcedure->GetTypeDescriptor(), true);
}

// ---- if ----------------------------------------------------------------------------------------

bool CIfStatement::CheckSemantics() {
    return pCondition ? pCondition->CheckAsCondition() : true;
}

// ---- declaring a name declared before -----------------------------------------------------------

namespace {

bool SameDimensions(const CArrayBounds& a, const CArrayBounds& b) {
    // Only the element counts of the first two dimensions are compared.
    return a.dims[0].nElementCount == b.dims[0].nElementCount &&
           a.dims[1].nElementCount == b.dims[1].nElementCount;
}

// Answers the earlier symbol when the declaration may reuse it, else null (after reporting).
CVariableSymbol* CheckVariableRedeclaration(const CDeclarationType& decl, const std::string& strName) {
    // Null stands for three outcomes: no table, no earlier symbol at this level, and a clash
    // already reported. The constructor below makes a new symbol in each case.
    if (!TheCompilation().pGlobalSymbolTable)
        return nullptr;
    CSymbol* pEarlier = LookupSymbol(TheCompilation().pGlobalSymbolTable, strName, false);
    // A symbol of the same name at another scope level is no clash, so it neither reports nor gets
    // reused.
    if (!pEarlier || pEarlier->nScopeLevel != TheCompilation().pGlobalSymbolTable->nScopeLevel)
        return nullptr;
    auto* pVariable = dynamic_cast<CVariableSymbol*>(pEarlier);
    const bool bConstantLike =
        pVariable && (pVariable->bExtern || pVariable->IsConstant() ||
                      pVariable->IsTypedefAliasOfConstant() || pVariable->IsEnumTypedef());
    // Only an earlier variable that is extern or constant-like can be reused. After "extern int
    // x;" the declaration "int x;" goes on to the type checks; after a plain "int x;" it is a
    // duplicate. The null test stands first because the later terms and the code after the report
    // rely on a variable.
    const bool bDuplicate = !pVariable || pEarlier->IsProcedure() || pEarlier->IsTypedefAlias() ||
                            IsFrameStorage(pEarlier) || pEarlier->IsParameter() ||
                            (pEarlier->IsPlainVariable() && !bConstantLike) || !bConstantLike;
    if (bDuplicate) {
        ReportAtCurrentToken(sevError, "Duplicate variable declaration of '%s'", strName.c_str());
        return nullptr;
    }
    CTypeDescriptor earlierType;
    pVariable->GetType(earlierType);
    // A pointer kind given by the declaration itself takes precedence; 0 falls back to the
    // indirection of its type.
    const int nDeclIndirection = decl.nPointerKind ? decl.nPointerKind : decl.type.nIndirection;
    // The same typedef counts as the same kind even where the base types differ.
    const bool bSameKind = decl.type.nBaseType == earlierType.nBaseType ||
                           (decl.type.pTypedef && decl.type.pTypedef == pVariable->pTypedef);
    // Kind, storage type and indirection must all agree before the array sizes are looked at.
    if (!bSameKind || decl.type.nDataType != pVariable->GetStorageDataType() ||
        nDeclIndirection != pVariable->nIndirection) {
        if (pVariable->bExtern)
            ReportAtCurrentToken(sevError, "Type mismatch with previous 'extern' declaration");
        else
            ReportAtCurrentToken(
                sevError, "Type mismatch with previous 'const' declaration for variable with same name");
        return nullptr;
    }
    if (SameDimensions(decl.bounds, pVariable->dimensions))
        return pVariable;
    ReportAtCurrentToken(sevError, "Array size mismatch with previous 'extern' declaration");
    if (!pVariable->bExtern)
        ReportAtCurrentToken(sevError, "Duplicate variable declaration of '%s'", strName.c_str());
    return nullptr;
}

} // namespace

CVariableDeclaration::CVariableDeclaration(const CDeclarationType& decl, const std::string& strName,
                                           CProcedureSymbol* pProcedure, const CSourcePosition& position,
                                           CBlockStatement* pBlock) {
    // Only a declaration outside a procedure is compared with the global symbols; one inside a
    // procedure goes straight on to a symbol of its own.
    if (!pProcedure)
        pVariable = CheckVariableRedeclaration(decl, strName);
    // The definition that follows an extern declaration is the variable's second place: the
    // source views offer to go to either.
    if (pVariable && pVariable->bExtern && !decl.bExtern)
        pVariable->posDefined = position;
    // A refused redeclaration comes here too: after its report it still makes a symbol from its
    // own type and position.
    if (!pVariable)
        pVariable = MakeParameterSymbol(pProcedure, strName, decl, position, pBlock);
}
