// The code of each statement kind. A statement makes its labels one after another (they stand in
// the list in that order), then emits each part after the label before it; factories make
// nothing outside pass 2, so pass 1 walks the same paths only to size temporaries.
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/expression_generation.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/segment_generation.h"
#include "compiler/codegen/statement_dispatch.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/symbols.h"
#include "compiler/frontend/token.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/instruction_list.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <string_view>

namespace {

bool InEmitStatements() {
    return TheCompilation().nCompilePass == passEmitCode;
}

// The value a store of the constant leaves in the place, converted as the store converts it: a
// float truncated toward zero into an integer, then cut to the place's width and signedness
// ("byte b = 200" holds -56); an integer made a float in a float. A loop's first test is decided
// on that value however the place is reached (a variable, a reference parameter, an inline
// reference, an element, a member): a reference stores into the place it is bound to, which has
// the reference's own type ("b = 200" through a "byte &b" holds -56 too). False where the place
// is of no kind a number converts to.
bool StoredConstant(const CVariableSymbol& variable, CExpression& constant, COperand& value) {
    COperand written;
    CTypeDescriptor writtenType;
    constant.Evaluate(written, writtenType);
    const bool bFloat = written.GetDataType() == dtFloat;
    CTypeDescriptor type;
    variable.GetResolvedType(type);
    const bool bPlaceOfType = type.nIndirection == indNone || type.nIndirection == indReference;
    if (bPlaceOfType && type.nDataType == dtFloat) {
        value.SetFloatConstant(bFloat ? written.GetFloatValue() : float(written.GetValue()), nullptr);
        return true;
    }
    if (bFloat)
        written.ConvertConstant(dtLong, dtLong);
    int32_t nValue = written.GetValue();
    if (bPlaceOfType && type.nDataType == dtByte)
        nValue = variable.IsSigned() ? static_cast<int8_t>(nValue)
                                     : static_cast<int32_t>(static_cast<uint8_t>(nValue));
    else if (bPlaceOfType && type.nDataType == dtShort)
        nValue = static_cast<int16_t>(nValue);
    else if (bFloat && (!bPlaceOfType || type.nDataType != dtLong))
        return false;
    value.SetIntegerConstant(nValue, dtShort, nullptr);
    return true;
}

// Whether a for loop may go straight to its body: the initialiser stores a constant into a plain
// variable and the condition holds for the value the variable then holds, where it reads that
// same variable (not another element of its array or another struct's member of that name).
bool HoldsOnEntry(CExpression& condition, CExpression* pInitialiser) {
    CVariableSymbol* pVariable = nullptr;
    int32_t nValue = 0;
    auto* pAssignment = dynamic_cast<COperatorExpr*>(pInitialiser);
    COperand value;
    return pAssignment && pAssignment->GetConstantAssignment(pVariable, nValue) && pVariable &&
           pAssignment->pRight && StoredConstant(*pVariable, *pAssignment->pRight, value) &&
           condition.IsTrueWhenSymbolHolds(pVariable, value, pAssignment->pLeft);
}

void Branch(CInstruction* pTarget, std::string_view strText, const CSourcePosition& position = g_posNone) {
    if (CBranchInstruction* p = NewBranch(position, pTarget))
        p->SetCommentText(strText);
}

// The condition's own jumps back into the body (from pFrom up to pStop) close the loop too: they
// take the condition's line.
void MarkClosingJumps(CInstruction* pFrom, CInstruction* pStop, CInstruction* pBody,
                      const CSourcePosition& position) {
    if (!pFrom || !pBody)
        return;
    for (CInstruction* p = pFrom->GetNext(); p && p != pStop; p = p->GetNext())
        if (p->IsCodeBearing() && p->GetTarget() == pBody && p->pos.IsNone()) {
            p->pos = position;
            p->SetKeepsLine(true);
        }
}

// A jump back to the loop's own line (its update or condition).
void ClosingBranch(CInstruction* pTarget, std::string_view strText, const CSourcePosition& position) {
    if (CBranchInstruction* p = NewBranch(position, pTarget)) {
        p->SetCommentText(strText);
        p->SetKeepsLine(true);
    }
}

void GenerateChain(CStatement* pFirst) {
    for (CStatement* p = pFirst; p; p = p->pNextStatement)
        codegen::GenerateStatement(*p);
}

// The statement part of an if or a loop. A single statement there starts a line of its own as a
// block's statements do; a block marks its own statements.
void GenerateStatementPart(CStatement* pFirst) {
    for (CStatement* p = pFirst; p; p = p->pNextStatement) {
        if (p->GetStatementType() == stmtBlock)
            codegen::GenerateStatement(*p);
        else
            GenerateStartedStatement(*p);
    }
}

void GenerateDiscardedValue(CExpression* pExpression) {
    if (!pExpression)
        return;
    COperand value;
    codegen::GenerateValue(*pExpression, value);
    ReleaseTemporary(value, pExpression);
}

// The loop block's start and end labels (the end is the break target).
void StartLoopBlock(CBlockStatement& loop, const char* pszName, CBlockStatement** ppSaved) {
    loop.pEndLabel = nullptr;
    codegen::GenerateEntryCode(loop, pszName, ppSaved);
    MoveInsertionPoint(loop.pStartLabel);
}

void EndLoopBlock(CBlockStatement& loop, CBlockStatement* pSaved) {
    CheckBlockTemporariesReleased(loop, &loop);
    MoveInsertionPoint(loop.pEndLabel);
    loop.GenerateExitCode(pSaved);
}

} // namespace

void CBlockStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    CBlockStatement* pSaved = nullptr;
    codegen::GenerateEntryCode(*this, GetKindName(), &pSaved);
    MoveInsertionPoint(pStartLabel);
    GenerateChildStatements();
    MoveInsertionPoint(pEndLabel);
    CheckBlockTemporariesReleased(*this, this);
    GenerateExitCode(pSaved);
}

void CBlockStatement::ResolveLabels(CCodeSegment* pSegment) {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        codegen::ResolveLabels(*p, pSegment);
}

void CExpressionStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    if (!pExpression || pExpression->IsMeaninglessStatement(false))
        return;
    // A subroutine's result that nobody reads stays in the shared return operand.
    auto* pCall = ExpressionAs<CProcedureCallExpr>(pExpression);
    if (pCall && pCall->pProcedure &&
        (pCall->pProcedure->nProcedureKind == procSubroutine ||
         pCall->pProcedure->nProcedureKind == procTask)) {
        if (CheckProcedureDefined(*pCall))
            pCall->GenerateCall();
        return;
    }
    codegen::GenerateValue(*pExpression, opResult);
}

// Globals are set by task main's prolog; locals here, each time the block is entered.
void CDeclarationStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    for (CVariableDeclaration* p = pFirstDeclaration; p; p = p->pNextDeclaration) {
        if (!p->pVariable)
            continue;
        p->pVariable->GenerateInitialisationCode();
        p->pVariable->GenerateDeclarationInitialisation();
    }
}

void CIfStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    if (!pCondition)
        return;
    if (pCondition->IsConstant()) {
        GenerateStatementPart(pCondition->GetIntegerValue() != 0 ? pThenStatement : pElseStatement);
        return;
    }
    CInstruction* pStart = NewLabelAt("If start", pos);
    CInstruction* pThen = NewLabelAt("Then part", pThenStatement ? pThenStatement->pos : pos);
    CInstruction* pElse = NewLabelAt("Else part", posElse);
    CInstruction* pEnd = pElseStatement ? NewLabelAt("End if") : pElse;
    CInstruction* pAfter = pEnd;
    MoveInsertionPoint(pStart);
    codegen::GenerateConditionalJump(*pCondition, pThen, pElse);
    MoveInsertionPoint(pThen);
    GenerateStatementPart(pThenStatement);
    Branch(pEnd, "If end");
    if (pElseStatement) {
        MoveInsertionPoint(pElse);
        GenerateStatementPart(pElseStatement);
    }
    MoveInsertionPoint(pAfter);
}

void CIfStatement::ResolveLabels(CCodeSegment* pSegment) {
    for (CStatement* pPart : {pThenStatement, pElseStatement})
        for (CStatement* p = pPart; p; p = p->pNextStatement)
            codegen::ResolveLabels(*p, pSegment);
}

void CForStatement::ResolveLabels(CCodeSegment* pSegment) {
    CBlockStatement::ResolveLabels(pSegment);
    if (pBody)
        codegen::ResolveLabels(*pBody, pSegment);
}

// for, while and until.
void CForStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    const int nType = GetStatementType();
    CBlockStatement* pSaved = nullptr;
    StartLoopBlock(*this, "For block", &pSaved);
    CInstruction* pInitial = NewLabelAt("start initial expression", pos);
    CInstruction *pStep = nullptr, *pTest = nullptr, *pBodyLabel = nullptr;
    const bool bTestLast = nType == stmtFor && CompileOptions().ReorderCode;
    if (bTestLast) {
        pBodyLabel = NewLabelAt("Statement part");
        pStep = NewLabelAt("end expression");
        pTest = NewLabelAt("Test expression part");
    } else {
        pStep = NewLabelAt("end expression");
        pTest = NewLabelAt("Test expression part");
        pBodyLabel = NewLabelAt("Statement part");
    }
    pContinueLabel = pStep;
    MoveInsertionPoint(pInitial);
    GenerateChain(pInitializer);
    bool bBypass = pCondition == nullptr;
    if (!bBypass && pInitializer && pInitializer->GetStatementType() == stmtExpression)
        bBypass = HoldsOnEntry(*pCondition, static_cast<CExpressionStatement*>(pInitializer)->pExpression);
    if (bBypass)
        Branch(pBodyLabel, "Jump to statement code. Bypass test condition");
    else
        Branch(pTest, "Jump to test condition");
    MoveInsertionPoint(pBodyLabel);
    GenerateStatementPart(pBody);
    // The jumps that close the loop belong to the loop's own line (its update, then its
    // condition), not to whatever line follows the loop: a step shows where the program goes.
    const CSourcePosition& posTest = pCondition ? pCondition->pos : pos;
    ClosingBranch(pStep, "Jump to end Expression", pUpdate ? pUpdate->pos : posTest);
    MoveInsertionPoint(pStep);
    GenerateDiscardedValue(pUpdate);
    ClosingBranch(pTest, "Jump to 'condition' expression", posTest);
    MoveInsertionPoint(pTest);
    if (pCondition) {
        if (nType == stmtUntil)
            codegen::GenerateConditionalJump(*pCondition, pEndLabel, pBodyLabel);
        else
            codegen::GenerateConditionalJump(*pCondition, pBodyLabel, pEndLabel);
        if (bTestLast && InEmitStatements()) // the test after the body jumps back to it
            MarkClosingJumps(pTest, pEndLabel, pBodyLabel, pCondition->pos);
        if (pCondition->IsConstant() && pCondition->GetIntegerValue() == 0) {
            if (nType == stmtFor)
                ReportTextAtNode(this, sevWarning,
                                 "'for' condition is constant 'false'. Loop never executed.");
            else if (nType == stmtWhile)
                ReportTextAtNode(this, sevWarning,
                                 "'while' expression is constant 'false'. Loop never executed.");
            // until (0) never ends: no "executed once only" warning for it.
        }
    } else {
        ClosingBranch(pBodyLabel, "Jump to 'statement'", pos);
    }
    EndLoopBlock(*this, pSaved);
}

void CDoStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    CBlockStatement* pSaved = nullptr;
    StartLoopBlock(*this, "'do {} while()' block", &pSaved);
    CInstruction* pBegin = NewLabelAt("Beginning of Do", pos);
    CInstruction* pBodyLabel = NewLabelAt("Statement part", pBody ? pBody->pos : pos);
    CInstruction* pTest = NewLabelAt("Test expression part", pCondition ? pCondition->pos : pos);
    CInstruction* pEnd = NewLabelAt("end expression");
    pContinueLabel = pTest;
    MoveInsertionPoint(pBegin);
    Branch(pBodyLabel, "Do statement start");
    MoveInsertionPoint(pBodyLabel);
    GenerateStatementPart(pBody);
    ClosingBranch(pTest, "Do statement test expression start", pCondition ? pCondition->pos : pos);
    MoveInsertionPoint(pTest);
    if (pCondition) {
        if (bIsWhile)
            codegen::GenerateConditionalJump(*pCondition, pBodyLabel, pEnd);
        else
            codegen::GenerateConditionalJump(*pCondition, pEnd, pBodyLabel);
        if (InEmitStatements())
            MarkClosingJumps(pTest, pEnd, pBodyLabel, pCondition->pos);
    }
    MoveInsertionPoint(pEnd);
    EndLoopBlock(*this, pSaved);
}

void CRepeatStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    CBlockStatement* pSaved = nullptr;
    StartLoopBlock(*this, "'repeat' block", &pSaved);
    CInstruction* pBegin = NewLabelAt("Beginning of repeat", pos);
    CInstruction* pBodyLabel = NewLabelAt("Statement part");
    CInstruction* pNext = NewLabelAt("end 'repeat' statement");
    CInstruction* pExit = NewLabelAt("exit 'repeat'");
    pContinueLabel = pNext;
    MoveInsertionPoint(pBegin);
    COperand counter;
    AllocateTemporary(counter, pCountExpression ? static_cast<CSyntaxObject*>(pCountExpression) : this,
                      dtShort);
    if (pCountExpression) {
        COperand count;
        codegen::GenerateValue(*pCountExpression, count);
        EmitOperation(this, counter, gopAssign, count);
    }
    MoveInsertionPoint(pBodyLabel);
    if (InEmitStatements()) {
        new CTestAndBranchInstruction(counter, 0, ConstantZero(), pExit, pos);
        EmitOperationFromCopy(ConstantOne(), this, counter, gopSubtract);
    }
    GenerateStatementPart(pBody);
    MoveInsertionPoint(pNext);
    ClosingBranch(pBodyLabel, "Repeat statement, next loop branch", pos);
    MoveInsertionPoint(pExit);
    ReleaseTemporary(counter, this);
    EndLoopBlock(*this, pSaved);
}

void CSwitchStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    caseTable.Clear();
    COperand value;
    if (pSwitchExpression)
        codegen::GenerateValue(*pSwitchExpression, value);
    // A byte reached through a word address, or lying in a word's or long's cell, is read as its
    // byte: the dispatch would read the whole word.
    const int nValueSource = value.GetSourceType();
    if (value.GetDataType() == dtByte && ((nValueSource >= 58 && IsWordSourceType(nValueSource)) ||
                                          nValueSource == srcWordArray || nValueSource == srcLongArray))
        ConvertOperandToShort(this, value);
    // The temporary is free for the body, which runs only after the dispatch has read it; the
    // dispatch itself still needs the operand, so a copy is released.
    COperand released(value);
    ReleaseTemporary(released, this, true);
    CBlockStatement* pSaved = nullptr;
    pEndLabel = nullptr;
    codegen::GenerateEntryCode(*this, GetKindName(), &pSaved);
    pDefaultTarget = pEndLabel;
    MoveInsertionPoint(pStartLabel);
    GenerateChildStatements();
    CheckBlockTemporariesReleased(*this, this);
    if (caseTable.nCount == 0)
        ReportTextAtNode(this, sevError, "At least one 'case' label is required for 'switch' block");
    else if (InEmitStatements()) {
        CInstruction* pLast = apCaseMarkers[caseTable.nCount - 1];
        if (pLast && pLast->GetNext() == pEndLabel)
            pLast->AddMessage(sevError, "Must have statements after last case");
    }
    MoveInsertionPoint(pStartLabel);
    if (value.IsConstant()) {
        CInstruction* pTarget = pDefaultTarget;
        for (int i = caseTable.nCount - 1; i >= 0; --i)
            if (caseTable.entries[i].nValue == value.GetValue()) {
                pTarget = apCaseMarkers[i];
                break;
            }
        Branch(pTarget, "constant switch", pos);
    } else if (caseTable.nCount <= 1 || value.GetDataType() == dtLong) {
        // The dispatch compares words, so a long is compared as a long, case by case: its value
        // may lie beyond a word's range, and so may a case's. The value's temporaries were given
        // back for the body; where a long case value takes a temporary too, the value is first
        // copied into one held for the comparisons, or the case value would land on it.
        COperand held;
        if (value.GetDataType() == dtLong && !value.IsConstant() && !PlatformHasConstantPool()) {
            bool bWide = false;
            for (int i = 0; i < caseTable.nCount; ++i)
                bWide |= caseTable.entries[i].nValue < -32768 || caseTable.entries[i].nValue > 32767;
            if (bWide) {
                AllocateTemporary(held, this, dtLong);
                COperand source = PlainCopy(value);
                EmitOperation(this, held, gopAssign, source);
                value = PlainCopy(held);
            }
        }
        for (int i = 0; i < caseTable.nCount; ++i) {
            const int32_t v = caseTable.entries[i].nValue;
            COperand caseValue(srcImmediate, v, v >= -32768 && v <= 32767 ? dtShort : dtLong, "", true);
            EmitBranchIfEqual(this, value, caseValue, apCaseMarkers[i], pos,
                              FormatText("case label %d", int(v)));
        }
        Branch(pDefaultTarget, "Jump to default label", pos);
        ReleaseTemporary(held, this);
    } else if (InEmitStatements()) {
        std::vector<CSwitchInstruction::Case> cases;
        for (int i = 0; i < caseTable.nCount; ++i)
            cases.push_back({caseTable.entries[i].nValue, apCaseMarkers[i]});
        new CSwitchInstruction(pos, value, cases, pDefaultTarget);
    }
    MoveInsertionPoint(pEndLabel);
    GenerateExitCode(pSaved);
}

void CCaseStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    CBlockStatement* pTarget = GetEnclosingBreakTarget();
    auto* pSwitch = dynamic_cast<CSwitchStatement*>(pTarget);
    if (!pSwitch)
        return;
    if (!pValueExpression) {
        if (InEmitStatements())
            pSwitch->pDefaultTarget = NewLabelAt("default case label", pos);
        return;
    }
    if (!pValueExpression->IsConstant()) {
        ReportTextAtNode(
            this, sevError,
            FormatText("case value '%s' is not constant expression", pValueExpression->GetText().c_str()));
        return;
    }
    const int32_t nValue = pValueExpression->GetIntegerValue();
    CInstruction* pMarker = nullptr;
    if (InEmitStatements())
        pMarker = NewComment(pos, FormatText("case label %d", static_cast<int>(nValue)), true, false);
    if (pSwitch->caseTable.Contains(nValue)) {
        ReportTextAtNode(
            this, sevError,
            FormatText("case value '%d' already defined. This 'case' ignored", static_cast<int>(nValue)));
        return;
    }
    const int nIndex = pSwitch->caseTable.nCount;
    if (pSwitch->AddCase(nValue, nIndex, this))
        pSwitch->apCaseMarkers[nIndex] = pMarker;
}

void CBreakStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    if (!InEmitStatements())
        return;
    CInstruction* pTarget = GetEnclosingBreakLabel(this);
    if (!pTarget) {
        ReportTextAtNode(this, sevError, "'break' is not valid statement at this point");
        return;
    }
    Branch(pTarget, FormatText("Goto break location (%d)", static_cast<int>(CodeGenState().nBreakCounter++)),
           pos);
}

void CContinueStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    if (!InEmitStatements())
        return;
    CInstruction* pTarget = FindContinueTarget(this);
    if (!pTarget) {
        ReportTextAtNode(this, sevError, "'continue' is not recognized at this point");
        return;
    }
    Branch(pTarget, "Goto continue location", pos);
}

void CLabelStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    if (!InEmitStatements())
        return;
    auto* pLabel = new CUserLabelInstruction(pos, strLabelName);
    pLabel->SetComment(FormatText("label %s", strLabelName.c_str()));
    pLabelInstruction = pLabel;
    if (CCodeSegment* pSegment = GetEnclosingCodeSegment())
        pSegment->AddLabel(pLabel, strLabelName);
}

void CGotoStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    pBranch = nullptr;
    if (!InEmitStatements())
        return;
    CCodeSegment* pSegment = GetEnclosingCodeSegment();
    CBranchInstruction* p =
        NewBranch(pos, pSegment ? pSegment->code.instructions.GetInsertionPoint() : nullptr);
    if (p)
        p->SetComment(FormatText("goto %s", strLabelName.c_str()));
    pBranch = p;
}

void CGotoStatement::ResolveLabels(CCodeSegment* pSegment) {
    if (!pBranch || !pSegment)
        return;
    CInstruction* pLabel = pSegment->FindLabel(strLabelName);
    if (!pLabel) {
        ReportTextAtNode(this, sevError, FormatText("'%s' is an undefined label", strLabelName.c_str()));
        return;
    }
    pResolvedLabel = pLabel;
    pBranch->Retarget(pBranch->GetTarget(), pLabel);
}

void CReturnStatement::GenerateOwnCode(COperand& opResult) {
    opResult.Clear();
    CCodeSegment* pSegment = GetEnclosingCodeSegment();
    CInstruction* pExit = pSegment ? pSegment->code.pReturnLabel : nullptr;
    if (InEmitStatements() && !pExit) {
        ReportTextAtNode(this, sevError, "'return' is not recognized at this point");
        return;
    }
    CProcedureSymbol* pProcedure = pSegment ? pSegment->pProcedureSymbol : nullptr;
    const bool bVoid = !pProcedure || pProcedure->IsVoid() || pProcedure->IsTask();
    if (bVoid && pValueExpression) {
        ReportTextAtNode(this, sevError, "'void' procedure returning a value");
    } else if (!bVoid && !pValueExpression) {
        ReportTextAtNode(this, sevError, "function must return a value");
    } else if (!bVoid && pValueExpression) {
        COperand returnOperand = pProcedure->GetReturnOperand();
        if (!pProcedure->IsInlineProcedure()) {
            CTypeDescriptor type;
            pProcedure->GetResolvedType(type);
            if (type.nDataType == dtByte && returnOperand.GetDataType() != dtByte &&
                IsMemorySourceType(returnOperand.GetSourceType())) {
                // The shared return value is a word: a byte function's value is cut to its byte (of
                // the function's signedness) first, and the caller reads it widened as C does.
                COperand value;
                AllocateTemporary(value, this, dtByte);
                if (!pProcedure->IsSigned())
                    value.Retype(dtByte, false);
                codegen::GenerateStore(*pValueExpression, value, tokAssign, type.pTypedef);
                EmitOperationFromCopy(value, this, returnOperand, gopAssign);
                ReleaseTemporary(value, this);
            } else {
                codegen::GenerateStore(*pValueExpression, returnOperand, tokAssign, type.pTypedef);
            }
            opResult.CopyFrom(returnOperand);
        } else if (returnOperand.IsUndefined()) {
            // An expansion whose value nobody takes: the value is still computed, for its effects.
            codegen::GenerateValue(*pValueExpression, opResult);
        } else {
            // Built in the call's target (or its temporary) itself.
            codegen::GenerateStoreInPlace(*pValueExpression, returnOperand, tokAssign);
            opResult.CopyFrom(returnOperand);
        }
    }
    if (CBranchInstruction* p = NewReturnBranch(pos, pExit))
        p->SetComment(FormatText("jump to procedure '%s' return address",
                                 pProcedure ? pProcedure->GetName().c_str() : ""));
}
