/*
 * Drives code generation over the statement tree, from the program down to its blocks, statements
 * and nested segments. The driver reaches it through CCodeGenerator, whose pass starts at
 * GenerateCodeSegmentBody; there a segment enters its scope, makes its prolog, children, epilog
 * and return point, and only afterwards turns to nested segments. Calls between nodes go through
 * the codegen wrappers, which pick the version of the node's concrete class. The same walk serves
 * several passes, but comments, block labels and built-in opcodes are made only in passEmitCode,
 * where address assignment, optimising and the return checks also take place.
 */
#include "compiler/codegen/segment_generation.h"

#include "compiler/codegen/assembly_listing.h"
#include "compiler/codegen/camera_code.h"
#include "compiler/codegen/codegen_state.h"
#include "compiler/codegen/datalog_sources.h"
#include "compiler/codegen/expression_dispatch.h"
#include "compiler/codegen/instruction_kinds.h"
#include "compiler/codegen/memory_allocation.h"
#include "compiler/codegen/operation_generation.h"
#include "compiler/codegen/optimiser.h"
#include "compiler/codegen/segment_code.h"
#include "compiler/codegen/statement_dispatch.h"
#include "compiler/codegen/syntax_tree_dump.h"
#include "compiler/codegen/temporaries.h"
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/config_compile.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/ir/compile_options.h"
#include "compiler/ir/instruction_list.h"
#include "core/format.h"
#include "core/opcodes.h"
#include "core/platform_model.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

bool InEmitSegments() {
    return TheCompilation().nCompilePass == passEmitCode;
}

// File index 0 never counts as a system include; the other indexes are looked up.
bool InSystemInclude(const CSyntaxObject& node) {
    return node.pos.nFileIndex != 0 && IsSystemIncludeFile(node.pos.nFileIndex);
}

// A task numbered 0 is main unless another segment is already recorded as the main task.
bool IsMainTask(const CCodeSegment& segment) {
    return segment.IsTask() && segment.pProcedureSymbol && segment.pProcedureSymbol->nProcedureIndex == 0 &&
           (!TheCompilation().pMainTaskSegment || TheCompilation().pMainTaskSegment == &segment);
}

// The program's own prolog and epilog run only when no task main exists.
bool RunsOwnMainCode(const CCodeSegment& segment) {
    if (&segment == TheCompilation().pProgramNodeBlock)
        return !TheCompilation().pMainTaskSegment || TheCompilation().pMainTaskSegment == &segment;
    return IsMainTask(segment);
}

int32_t ProgramTaskCounter() {
    return TheCompilation().programCounters.nTaskCounter;
}

} // namespace

// One shared operand, built on first use. Callers get a const reference and must copy it before
// changing anything.
const COperand& ConstantZero() {
    static const COperand zero(srcImmediate, 0, dtShort, "", true);
    return zero;
}

const COperand& ConstantOne() {
    static const COperand one(srcImmediate, 1, dtShort, "", true);
    return one;
}

// Written without printf: there is one of these for every statement.
void MakeVariableOperand(const CVariableSymbol& symbol, COperand& operand) {
    const COperand& stored = symbol.opValue;
    const int nBase = symbol.nBaseType;
    if (nBase <= btVoid || symbol.IsProcedure()) {
        operand.CopyFrom(stored);
        return;
    }
    if (symbol.IsConstant() && !symbol.IsArray()) {
        // A scalar constant also shows its value as the operand's comment, so a stored 5 reads as
        // "5"; constant arrays go on to the address cases below.
        operand.CopyFrom(stored);
        operand.SetComment(FormatText("%d", static_cast<int>(stored.GetValue())));
        return;
    }
    if (symbol.pOwner) {
        // A symbol with an owner becomes an immediate holding its nAddress, without a symbol
        // attached, and is not marked as allocated here.
        operand.SetOperand(nullptr, stored.GetSignedFlag(), srcImmediate, symbol.nAddress,
                           stored.GetDataType(), scNamed, -1, 0, "");
        return;
    }
    const int nSource = stored.GetSourceType();
    // For srcUndefined and above the operand keeps its kind but gets value 0 instead of the stored
    // one, and bAllocated stays as it was.
    if (nSource >= srcUndefined) {
        operand.CopyFrom(stored);
        operand.SetValue(0);
        return;
    }
    // Making an operand for the variable marks it as allocated, which is why a const symbol is
    // written to here.
    const_cast<CVariableSymbol&>(symbol).bAllocated = 1;
    // The stored value is used as it stands, except for global words and bytes, whose addresses
    // are asked from the symbol in the matching unit.
    int32_t nValue = stored.GetValue();
    if (nSource == srcGlobalWord)
        nValue = symbol.GetWordAddress();
    else if (nSource == srcSignedByte || nSource == srcUnsignedByte)
        nValue = symbol.GetByteAddress();
    int nDataType = stored.GetDataType();
    if (nBase == btString)
        nDataType = dtString;
    operand.SetOperand(const_cast<CVariableSymbol*>(&symbol), stored.GetSignedFlag(), nSource, nValue,
                       nDataType, scNamed, -1, 0, "");
}

// ---- entry and exit ------------------------------------------------------------------------------

namespace {

// "Block '<name>' start" and "... end", put together in one buffer kept for the thread: every block
// makes both, and the label keeps its text shared, so the buffer is only what finds it.
std::string_view BlockLabelName(std::string_view name, std::string_view ending) {
    // The buffer is sized exactly and filled in three copies: for the name "main" and the ending
    // "' start" that is 7 + 4 + 7 = 18 characters. The returned view is good only until the next
    // call on the same thread.
    static constexpr std::string_view kLead = "Block '";
    static thread_local std::string strName;
    strName.resize(kLead.size() + name.size() + ending.size());
    char* p = strName.data();
    std::memcpy(p, kLead.data(), kLead.size());
    std::memcpy(p + kLead.size(), name.data(), name.size());
    std::memcpy(p + kLead.size() + name.size(), ending.data(), ending.size());
    return strName;
}

} // namespace

// The scope must be entered before the prolog, because the initialisers are generated inside the
// block. The previous scope goes out through ppSavedScope and has to be handed back to
// GenerateExitCode.
void CBlockStatement::GenerateEntryCode(const std::string& strName, CBlockStatement** ppSavedScope) {
    EnterScope(pParentBlock, ppSavedScope);
    codegen::GenerateProlog(*this);
    // The labels are only made in the emitting pass: their names are not built before it.
    pStartLabel = nullptr;
    pEndLabel = nullptr;
    if (TheCompilation().nCompilePass != passEmitCode)
        return;
    const std::string_view shown(strName.c_str()); // the name up to any zero byte, as printed
    pStartLabel = NewLabel(BlockLabelName(shown, "' start"));
    if (pStartLabel)
        pStartLabel->pos = GetStartPosition();
    // The start label must be finished before this call, since both names are built in the same
    // buffer.
    pEndLabel = NewLabel(BlockLabelName(shown, "' end"));
    if (pEndLabel)
        pEndLabel->pos = posEnd;
}

void CBlockStatement::GenerateExitCode(CBlockStatement* pSavedScope) {
    LeaveScope(pSavedScope, pSavedScope);
}

void CBlockStatement::GenerateProlog() {
    if (InEmitSegments())
        NewComment(pos, "Prolog Code", false, false);
    InitialiseBlockVariables();
}

void CBlockStatement::GenerateEpilog() {}

// Generates the deferred initialisers in list order as ordinary assignments. Each result is
// released at once, so temporaries do not pile up from one to the next; null entries are skipped,
// and a block without a list emits nothing.
void CBlockStatement::InitialiseBlockVariables() {
    if (!pDeferredInitializers)
        return;
    for (CBinaryExpr* pAssignment : pDeferredInitializers->assignments) {
        if (!pAssignment)
            continue;
        COperand result;
        codegen::GenerateValue(*pAssignment, result);
        ReleaseTemporary(result, pAssignment);
    }
}

void GenerateStartedStatement(CStatement& statement) {
    if (InEmitSegments()) {
        // The comment is made before the statement's code so that it stands ahead of it; the flag
        // turns false for statements from system includes.
        CCommentInstruction* pComment = NewStatementComment(statement, !InSystemInclude(statement));
        if (pComment)
            pComment->SetStatementStart(true);
    }
    codegen::GenerateStatement(statement);
}

void CBlockStatement::GenerateChildStatements() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        GenerateStartedStatement(*p);
}

// Generates the statement's own code with posStatement set to its position. The outer position is
// put back at the end, so a nested statement does not leave the rest of its parent with the wrong
// position.
void CStatement::GenerateStatement() {
    const CSourcePosition posOuter = CodeGenState().posStatement;
    // A negative line means there is no position to use: the code keeps the enclosing statement's.
    if (pos.nLine >= 0)
        CodeGenState().posStatement = pos;
    COperand result;
    DispatchStatement(*this, [&](auto& statement) { statement.GenerateOwnCode(result); });
    // Nothing uses a statement's value, so its temporary is given back here.
    ReleaseTemporary(result, this);
    CodeGenState().posStatement = posOuter;
}

void CStatement::ResolveLabels(CCodeSegment* /*pSegment*/) {}

// The visitor gets the statement as its concrete class, so a class's own GenerateStatement is
// called if it has one and the inherited one otherwise. The other codegen wrappers work in the
// same way.
void codegen::GenerateStatement(CStatement& statement) {
    DispatchStatement(statement, [](auto& visited) { visited.GenerateStatement(); });
}

void codegen::ResolveLabels(CStatement& statement, CCodeSegment* pSegment) {
    DispatchStatement(statement, [&](auto& visited) { visited.ResolveLabels(pSegment); });
}

// ---- the walks over a block's children -------------------------------------------------------------

void CStatement::GenerateCodeSegmentBody() {}
// False tells the walk over the siblings to go on; a true answer ends it, both here and for
// WriteListing below.
bool CStatement::PlaceConstantPoolListing() {
    return false;
}
void CStatement::GenerateStartCode() {}
bool CStatement::WriteListing(CDocumentWithText* /*pDocument*/, int /*nMode*/) {
    return false;
}
CInstruction* CStatement::FindInstructionFor(uint32_t /*nSerialWanted*/) {
    return nullptr;
}
void CStatement::ReleaseGeneratedCode() {}
void CStatement::RegisterCodeSegments() {}

void CBlockStatement::GenerateCodeSegmentBody() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        codegen::GenerateCodeSegmentBody(*p);
}

// A depth-first search that stops at the first child that placed the listing, so it is placed at
// most once per walk.
bool CBlockStatement::PlaceConstantPoolListing() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        if (codegen::PlaceConstantPoolListing(*p))
            return true;
    return false;
}

void CBlockStatement::GenerateStartCode() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        codegen::GenerateStartCode(*p);
}

// True means cancelled; it stops the loop and is passed up, so the enclosing blocks stop as well.
bool CBlockStatement::WriteListing(CDocumentWithText* pDocument, int nMode) {
    bool bCancelled = false;
    for (CStatement* p = pFirstChild; p && !bCancelled; p = p->pNextStatement)
        bCancelled = codegen::WriteListing(*p, pDocument, nMode);
    return bCancelled;
}

void CBlockStatement::RegisterCodeSegments() {
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        codegen::RegisterCodeSegments(*p);
}

void codegen::GenerateEntryCode(CBlockStatement& block, const std::string& strName,
                                CBlockStatement** ppSavedScope) {
    DispatchBlock(block, [&](auto& visited) { visited.GenerateEntryCode(strName, ppSavedScope); });
}
void codegen::GenerateProlog(CBlockStatement& block) {
    DispatchBlock(block, [](auto& visited) { visited.GenerateProlog(); });
}
void codegen::GenerateEpilog(CBlockStatement& block) {
    DispatchBlock(block, [](auto& visited) { visited.GenerateEpilog(); });
}

void codegen::GenerateCodeSegmentBody(CStatement& statement) {
    DispatchStatement(statement, [](auto& visited) { visited.GenerateCodeSegmentBody(); });
}
bool codegen::PlaceConstantPoolListing(CStatement& statement) {
    // The visitor returns nothing, so the answer is carried out in a captured local.
    bool bPlaced = false;
    DispatchStatement(statement, [&](auto& visited) { bPlaced = visited.PlaceConstantPoolListing(); });
    return bPlaced;
}
void codegen::GenerateStartCode(CStatement& statement) {
    DispatchStatement(statement, [](auto& visited) { visited.GenerateStartCode(); });
}
bool codegen::WriteListing(CStatement& statement, CDocumentWithText* pDocument, int nMode) {
    bool bCancelled = false;
    DispatchStatement(statement, [&](auto& visited) { bCancelled = visited.WriteListing(pDocument, nMode); });
    return bCancelled;
}
CInstruction* codegen::FindInstructionFor(CStatement& statement, uint32_t nSerialWanted) {
    CInstruction* pFound = nullptr;
    DispatchStatement(statement, [&](auto& visited) { pFound = visited.FindInstructionFor(nSerialWanted); });
    return pFound;
}
void codegen::ReleaseGeneratedCode(CStatement& statement) {
    DispatchStatement(statement, [](auto& visited) { visited.ReleaseGeneratedCode(); });
}
void codegen::RegisterCodeSegments(CStatement& statement) {
    DispatchStatement(statement, [](auto& visited) { visited.RegisterCodeSegments(); });
}

// ---- code segments -------------------------------------------------------------------------------

void CCodeSegment::GenerateEntryCode(const std::string& strName, CBlockStatement** ppSavedScope) {
    // The base makes the start and end labels in the emitting pass alone; the return label after
    // them is asked for in every pass.
    CBlockStatement::GenerateEntryCode(strName, ppSavedScope);
    code.pReturnLabel = NewLabel(FormatText("return address for '%s'", strName.c_str()));
    if (code.pReturnLabel)
        code.pReturnLabel->pos = posEnd;
}

// Builds one opcode instruction from raw bytes, opcode first. Outside the emitting pass, or with
// no bytes, it makes nothing and returns null, so callers that add to the instruction must test
// the answer first.
CInstruction* CCodeSegment::EmitBuiltInCall(const std::string& strName, const std::vector<uint8_t>& bytes,
                                            const std::string& strComment) {
    if (!InEmitSegments() || bytes.empty())
        return nullptr;
    auto* pCall = new CGenericOpcodeInstruction(pos, strName);
    pCall->SetByteCount(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        pCall->SetInstructionByte(static_cast<int>(i), bytes[i]);
    // Starts with no operand texts; a caller that wants some sets the count itself, as
    // GenerateStartCode does.
    pCall->SetOperandCount(0);
    // A variable-length opcode has no single length to compare with, so only the others are
    // checked.
    if (!IsVariableLengthOpcode(bytes[0]))
        pCall->CheckIntrinsicOpcodeLength();
    if (!strComment.empty())
        pCall->SetComment(strComment);
    return pCall;
}

void CCodeSegment::EmitAssignConstant(int nSourceType, int32_t nValue, int32_t nConstant,
                                      const CSourcePosition& position) {
    COperand destination(nSourceType, nValue, dtShort, "", true);
    COperand source(srcImmediate, nConstant, dtShort, "", true);
    // A null answer is passed over, and g_posNone leaves the position the instruction already has.
    if (CInstruction* p = EmitAssignment(this, gopAssign, destination, source, ""))
        if (position != g_posNone)
            p->pos = position;
}

// Walks the children first, so tasks nested in this one get their start calls before its own. Only
// auto-start tasks are started, and number 0, which belongs to main, is left out.
void CCodeSegment::GenerateStartCode() {
    CBlockStatement::GenerateStartCode();
    if (!IsTask() || !pProcedureSymbol)
        return;
    auto* pTask = dynamic_cast<CTaskCodeSegment*>(this);
    if (!pTask || !pTask->bAutoStart || pProcedureSymbol->nProcedureIndex == 0)
        return;
    // Marked in every pass, not just the emitting one, so the task counts as read even if no
    // source statement names it.
    pProcedureSymbol->bRead = 1;
    // The call is made through the main task's segment, or this one when there is no main, and so
    // takes that segment's position.
    auto* pMain = TheCompilation().pMainTaskSegment ? TheCompilation().pMainTaskSegment : this;
    // Task number 3 gives the bytes 0x71 0x03. In the other passes the call answers null, the cast
    // stays null and the operand text is skipped.
    if (auto* pStart = dynamic_cast<CGenericOpcodeInstruction*>(pMain->EmitBuiltInCall(
            "StartTask", {0x71, static_cast<uint8_t>(pProcedureSymbol->nProcedureIndex)}))) {
        pStart->SetOperandCount(1);
        // The name is only text for display; the number is already in the bytes.
        pStart->SetOperandText(0, GetSegmentName());
    }
}

void CCodeSegment::GenerateProlog() {
    const int nKind = pProcedureSymbol ? pProcedureSymbol->nProcedureKind : procMainBody;
    // Built-in and intrinsic procedures get no title comment and no start-up code, just their
    // initialisers.
    if (pProcedureSymbol && (nKind == procBuiltIn || nKind == procIntrinsic)) {
        InitialiseBlockVariables();
        return;
    }
    std::string strQualified;
    if (pProcedureSymbol)
        pProcedureSymbol->FormatQualifiedName(strQualified);
    else
        strQualified = GetSegmentName();
    std::string strTitle;
    if (nKind == procInline) {
        strTitle = FormatText("Expand Inline Code segment: %s", strQualified.c_str());
        if (InEmitSegments())
            NewComment(g_posNone, strTitle, true, false);
    } else {
        const int nNumber = pProcedureSymbol ? pProcedureSymbol->nProcedureIndex : 0;
        // A task with the qualified name foo and number 2 gives "Code segment: foo; Task: 2";
        // without a symbol the number is 0.
        strTitle = FormatText("Code segment: %s; %s: %d", strQualified.c_str(),
                              IsTask() ? "Task" : "Procedure", nNumber);
        if (InEmitSegments())
            NewComment(pos, strTitle, !InSystemInclude(*this), false);
    }
    if (bListingHeader && InEmitSegments()) {
        NewComment(g_posNone, "", true, false);
        NewComment(g_posNone, strTitle, true, false);
        NewComment(g_posNone, " ", true, false);
    }
    const bool bProgram = this == TheCompilation().pProgramNodeBlock;
    // Start-up code belongs to the main task, or to the program block when there is no main, so
    // that it is generated in one place only.
    if ((IsMainTask(*this) || (bProgram && RunsOwnMainCode(*this)))) {
        const int nPlatform = CompileOptions().PlatformType;
        // Both platforms set the same destination, each from its own option; other platforms get
        // nothing here.
        if (InEmitSegments() && nPlatform == PLATFORM_RCX)
            EmitAssignConstant(24, 14, CompileOptions().FloatDuringInactiveMotorPwmRcx, g_posNone);
        else if (InEmitSegments() && nPlatform == PLATFORM_NXT)
            EmitAssignConstant(24, 14, CompileOptions().FloatDuringInactiveMotorPwmNxt, g_posNone);
        // Both the compiler option and the compile field must allow the motor set-up.
        if (nPlatform == PLATFORM_RCX && CompileOptions().CreateMotorSetupProlog &&
            TheCompilation().compileFields.bCreateMotorSetupProlog)
            EmitBuiltInCall("StopAllMotors", {0xC7, 0x40, 0x00});
        // Read before the initialisers and the task starts, so that any set-up code it emits runs
        // ahead of them.
        ReadConfigForCompile(pos);
        if (TheCompilation().pProgramNodeBlock) {
            // Globals come before the auto-start calls, because a started task may read them at
            // once.
            TheCompilation().pProgramNodeBlock->InitialiseBlockVariables();
            codegen::GenerateStartCode(*TheCompilation().pProgramNodeBlock);
        }
        if (bProgram)
            return;
    }
    // With task main present the program's globals are initialised there (above), not twice.
    if (bProgram)
        return;
    // For main these are its own variables, which follow the globals and the task starts.
    InitialiseBlockVariables();
    EmitCameraProlog(*this);
}

void CCodeSegment::GenerateEpilog() {
    // Only the main task gets an epilog, and only in the emitting pass; for other segments nothing
    // is added before the return point.
    if (!InEmitSegments() || !IsMainTask(*this))
        return;
    // With a task counter of 1 there is no other task to stop, so the call is made from 2 on.
    if (ProgramTaskCounter() > 1 && CompileOptions().CreateStopAllTasksMainEpilog)
        EmitBuiltInCall("StopAllTasks", {0x50}, "Task \"main\" epilog");
    // This field also switches off the camera epilog, not just the motor stop.
    if (!TheCompilation().compileFields.bCreateMotorSetupProlog)
        return;
    if (CompileOptions().CreateMotorSetupProlog && CompileOptions().PlatformType != PLATFORM_NXT)
        EmitBuiltInCall("StopAllMotors", {0xC7, 0x40, 0x00});
    EmitCameraEpilog(*this);
}

// Stores duplicates too; FindLabel reports them when the name is looked up.
void CCodeSegment::AddLabel(CInstruction* pLabel, const std::string& strName) {
    labels.push_back({pLabel, strName});
}

// Returns the first label of that name, or null. The search runs to the end even after a hit,
// because each further label with the same name puts the error on itself and on the first.
CInstruction* CCodeSegment::FindLabel(const std::string& strName) {
    const UserLabel* pFirst = nullptr;
    for (const UserLabel& label : labels) {
        if (label.strName != strName)
            continue;
        if (!pFirst) {
            pFirst = &label;
            continue;
        }
        if (label.pLabel)
            label.pLabel->AddMessage(sevError, "Duplicate label declaration");
        if (pFirst->pLabel)
            pFirst->pLabel->AddMessage(sevError, "Duplicate label declaration");
    }
    return pFirst ? pFirst->pLabel : nullptr;
}

void CCodeSegment::ResolveLabels(CCodeSegment* pSegment) {
    // When the walk comes to a nested segment, pSegment is still the outer one and nothing
    // happens: the nested segment resolves its own jumps, against its own labels, while its body
    // is generated.
    if (!InEmitSegments() || pSegment != this)
        return;
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        codegen::ResolveLabels(*p, this);
    // Cleared only after all the children are done, since their jumps may look names up in the
    // list.
    ClearLabelList();
}

// Unlike ReleaseGeneratedCode, this also sets the variable base address back to -1, and it leaves
// nested segments alone.
void CCodeSegment::ResetCodeState() {
    ReleaseSegmentCode(*this);
    code.pReturnLabel = nullptr;
    nVariableBaseAddress = -1;
}

// Drops the code of this segment and of everything nested in it. The label pointers are cleared
// along with it, so that none goes on pointing at a deleted instruction.
void CCodeSegment::ReleaseGeneratedCode() {
    ReleaseSegmentCode(*this);
    code.pReturnLabel = nullptr;
    pStartLabel = nullptr;
    pEndLabel = nullptr;
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement)
        codegen::ReleaseGeneratedCode(*p);
}

namespace {

const char* const kReturnRequired = "'return' statement required for exit from non 'void' functions";

// Walks every path from pEntry along fall-through and every jump (each case of a switch too); a
// path ends at an instruction for which bGoal holds, after one for which bEnds holds, or where it
// cannot go on. Answers whether a path arrives at a goal.
template <typename Ends, typename Goal> bool SomePathArrives(CInstruction* pEntry, Ends bEnds, Goal bGoal) {
    // A fresh stamp makes the marks of earlier walks stale, so no instruction has to be reset
    // first.
    const int32_t nStamp = ++g_nFlowStamp;
    // Kept between calls to reuse its memory; the predicates must therefore not start the same
    // walk again.
    thread_local std::vector<CInstruction*> pending;
    pending.clear();
    auto reach = [&](CInstruction* p) {
        // Marking when queued rather than when taken out lets an instruction in at most once,
        // which also makes the walk end on loops.
        if (p && p->GetVisitStamp() != nStamp) {
            p->SetVisitStamp(nStamp);
            pending.push_back(p);
        }
    };
    reach(pEntry);
    bool bArrived = false;
    while (!pending.empty()) {
        CInstruction* p = pending.back();
        pending.pop_back();
        // The goal is tested before the end, so an instruction that meets both counts as an
        // arrival. Other pending paths are still followed after one.
        if (bGoal(p)) {
            bArrived = true;
            continue;
        }
        if (bEnds(p))
            continue;
        // An instruction may both fall through and have a target, as a conditional branch does;
        // then both ways are queued.
        if (p->FallsThrough())
            reach(p->GetNext());
        if (auto* pSwitch = p->As<CSwitchInstruction>()) {
            for (const CSwitchInstruction::Case& c : pSwitch->GetCases())
                reach(c.pTarget);
            reach(pSwitch->GetDefaultTarget());
        } else if (p->GetKind() == ikBranch || p->GetKind() == ikTestAndBranch) {
            reach(p->GetTarget());
        }
    }
    return bArrived;
}

// The function's own return statements jump to its exit; an inline expansion's jump to the
// expansion's exit is an ordinary jump here.
bool IsOwnReturnJump(const CInstruction* p, const CInstruction* pExit) {
    auto* pBranch = p->As<CBranchInstruction>();
    return pBranch && pBranch->IsReturnJump() && pBranch->GetTarget() == pExit;
}

} // namespace

// Checks a non-void function before the epilog and the optimiser change its code. True means an
// error was already reported, and the caller then leaves out the second check. Tasks, void
// functions and segments without a body are not checked.
bool CCodeSegment::CheckReturnPaths() {
    if (!InEmitSegments() || IsTask() || !pProcedureSymbol || pProcedureSymbol->IsVoid() || !bHasBody)
        return false;
    CInstruction* pExit = code.pReturnLabel;
    if (!pExit) {
        ReportTextAtNode(this, sevError, "No return statement in function");
        ReportTextAtNode(this, sevError,
                         "Empty 'non-void' function not allowed. 'return' statement is required");
        return true;
    }
    // An inline expansion starts at its own start label inside the caller's code.
    CInstruction* pEntry = pProcedureSymbol->IsInlineProcedure() ? pStartLabel : code.instructions.GetFirst();
    // Return jumps end a path before their target is followed, so they never count as reaching the
    // exit. In "if (x) return 1;" with nothing after it, the true path ends at the jump, but the
    // false path falls through to the exit and bRunsOff becomes true.
    const bool bRunsOff = SomePathArrives(
        pEntry, [pExit](const CInstruction* p) { return IsOwnReturnJump(p, pExit); },
        [pExit](const CInstruction* p) { return p == pExit; });
    // Nothing comes to the exit, neither a jump (a return that never runs counts: the body has
    // one) nor code before it: the body is empty, or a loop that never ends without a return.
    bool bNothingSeen = true;
    // Goes backwards from the exit for as long as the code falls through to it. Instructions that
    // emit nothing and are not referred to are passed over; the first that emits code or has a
    // referrer clears the flag.
    for (CInstruction* x = pExit; x && bNothingSeen;) {
        if (x->GetReferrerCount() > 0 || x->EmitsCode())
            bNothingSeen = false;
        CInstruction* pPrevious = x->GetPrevious();
        if (!pPrevious || !pPrevious->FallsThrough())
            break;
        x = pPrevious;
    }
    // Tested before bRunsOff, because an empty body also runs off its end and should get the more
    // exact message.
    if (bNothingSeen) {
        ReportTextAtNode(this, sevError,
                         "Empty 'non-void' function not allowed. 'return' statement is required");
        return true;
    }
    if (!bRunsOff)
        return false;
    ReportTextAtNode(this, sevError, kReturnRequired);
    return true;
}

void CCodeSegment::CheckReturnPathsAfterOptimising() {
    // An inline expansion is left out: its code lies within the caller's, while this walk starts
    // at the first instruction of the segment's own list.
    if (!InEmitSegments() || IsTask() || !pProcedureSymbol || pProcedureSymbol->IsVoid() ||
        pProcedureSymbol->IsInlineProcedure() || !bHasBody)
        return;
    // The optimiser drops, merges and moves the return jumps, but never the value a return
    // leaves in the shared return location: a path to a return point (or off the code's end) that
    // writes nothing there runs off the function's end. A program with errors is not run, and a
    // return whose value could not be made leaves nothing there: no path to report then.
    const COperand value = pProcedureSymbol->GetReturnOperand();
    if (value.IsUndefined() || TheCompilation().sourceFiles.nErrorCount > 0)
        return;
    // A path is done at the first instruction that writes or invalidates the return location. A
    // function that sets it in one branch, but can reach the return point through the other
    // without setting it, is reported.
    const bool bRunsOff = SomePathArrives(
        code.instructions.GetFirst(),
        [&value](const CInstruction* p) { return p->WritesOperand(value) || p->Invalidates(value); },
        [](const CInstruction* p) {
            return p->GetKind() == ikReturn || (p->FallsThrough() && !p->GetNext());
        });
    if (bRunsOff)
        ReportTextAtNode(this, sevError, kReturnRequired);
}

// Generates this segment's own code, then that of the segments nested in it. A segment without a
// body skips the first part, but its children are still visited. The steps depend on their order:
// labels must exist before jumps are resolved, and the return label before the paths are checked.
void CCodeSegment::GenerateCodeSegmentBody() {
    const bool bProgram = this == TheCompilation().pProgramNodeBlock;
    if (bProgram || bHasBody) {
        const std::string strName =
            pProcedureSymbol && !bProgram ? pProcedureSymbol->GetName() : "NULL PROGRAM";
        if (pProcedureSymbol && !bProgram)
            pProcedureSymbol->CheckReturnType();
        ResetTemporaries();
        CBlockStatement* pSaved = nullptr;
        codegen::GenerateEntryCode(*this, strName, &pSaved);
        ::SetInsertionPoint(pStartLabel);
        // Labels left from an earlier pass would otherwise be found again as duplicates.
        ClearLabelList();
        GenerateChildStatements();
        // Done after all the children, so that a jump can find a label declared further down.
        codegen::ResolveLabels(*this, this);
        // Must come before the epilog, which is inserted at the return label, and before the
        // optimiser, which may change the return jumps this check looks for.
        const bool bReturnsReported = CheckReturnPaths();
        ::SetInsertionPoint(code.pReturnLabel);
        // Placed at the return label, the epilog is run by every return jump as well as by
        // reaching the end.
        if (!bProgram || RunsOwnMainCode(*this))
            codegen::GenerateEpilog(*this);
        // The return point is made after the epilog, so that the epilog is still executed.
        if (InEmitSegments())
            if (CReturnInstruction* pReturn = NewReturnPoint(posEnd, false))
                pReturn->SetComment(GetSegmentName());
        if (InEmitSegments()) {
            // Addresses are assigned first, so the optimiser starts from code that already has
            // them.
            AssignInitialAddresses(*this);
            OptimizeCodeSegment(*this);
            // A function already reported would otherwise get a return error a second time.
            if (!bReturnsReported)
                CheckReturnPathsAfterOptimising();
        }
        // Checked while the segment's scope is still current; GenerateExitCode leaves it.
        CheckBlockTemporariesReleased(*this, this);
        GenerateExitCode(pSaved);
    }
    // Nested segments are generated after this one's code is finished, so theirs is not mixed into
    // it. The scope was left above, or never entered when there is no body, and is set again for
    // the walk.
    CBlockStatement* pSaved = TheCompilation().pCurrentScope;
    TheCompilation().pCurrentScope = this;
    CBlockStatement::GenerateCodeSegmentBody();
    TheCompilation().pCurrentScope = pSaved;
}

void CIfStatement::GenerateCodeSegmentBody() {
    // The two parts hang from their own pointers, so each is walked as a separate chain of
    // siblings; a missing else is null and gives no steps.
    for (CStatement* pPart : {pThenStatement, pElseStatement})
        for (CStatement* p = pPart; p; p = p->pNextStatement)
            codegen::GenerateCodeSegmentBody(*p);
}

void CForStatement::GenerateCodeSegmentBody() {
    // The base walk covers the child list; the body is reached through pBody and may be missing.
    CBlockStatement::GenerateCodeSegmentBody();
    if (pBody)
        codegen::GenerateCodeSegmentBody(*pBody);
}

// ---- the configuration block's set-up code -----------------------------------------------------------

void EmitConfigAssignConstant(int nSourceType, int nIndex, int nConstant, const CSourcePosition& position) {
    // Without a current segment there is nowhere to put the code, so nothing is emitted.
    if (CCodeSegment* pSegment = GetCurrentCodeSegment())
        pSegment->EmitAssignConstant(nSourceType, nIndex, nConstant, position);
}

// Makes the instruction from its bytes like EmitBuiltInCall, but with a given position and operand
// texts and without the length check. The texts alone set the operand count: three bytes with one
// text give one operand.
void EmitConfigGenericOpcode(const std::string& strMnemonic, const std::vector<uint8_t>& bytes,
                             const std::vector<std::string>& operandTexts, const CSourcePosition& position) {
    if (TheCompilation().nCompilePass != passEmitCode || bytes.empty())
        return;
    auto* p = new CGenericOpcodeInstruction(position, strMnemonic);
    p->SetByteCount(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        p->SetInstructionByte(static_cast<int>(i), bytes[i]);
    p->SetOperandCount(static_cast<int>(operandTexts.size()));
    for (size_t i = 0; i < operandTexts.size(); ++i)
        p->SetOperandText(static_cast<int>(i), operandTexts[i]);
}

// ---- the driver's interface ------------------------------------------------------------------------

namespace {

// The driver's way into code generation, mostly passing calls on to the functions above and
// elsewhere. Its only state of its own is the break counter saved at the first layout round.
class CCodeGenerator : public ICodeGeneration {
    int32_t nBreakCounterAtFirstRound = 0;

  public:
    bool CanGenerateCode() const override { return true; }
    void ReleaseCode(CProgramNode& program) override { codegen::ReleaseGeneratedCode(program); }
    void ResetPassCounters() override { CodeGenState().nTempSequence = 0; }
    int32_t ComputeProgramMemorySize(CProgramNode& program) override {
        return ::ComputeProgramMemorySize(program);
    }
    // The scope is null for the walk, so that the program block is entered as the outermost one.
    // The tables are filled only in the emitting pass, after its code is complete.
    void RunCodeGenerationPass(CProgramNode& program) override {
        CBlockStatement* pSaved = TheCompilation().pCurrentScope;
        TheCompilation().pCurrentScope = nullptr;
        codegen::GenerateCodeSegmentBody(program);
        TheCompilation().pCurrentScope = pSaved;
        // The tasks and subroutines by number, for the downloads and the debugger.
        if (TheCompilation().nCompilePass == passEmitCode)
            RegisterCodeSegments(program);
    }
    // Prepares a layout round. The first one remembers the break counter; a repeated one deletes
    // the code of the round before and takes back its frame results and counter, so that it starts
    // from the same state.
    void BeginLayoutRound(CProgramNode& program, bool bAnotherMayFollow, bool bAgain) override {
        CCodeGenState& state = CodeGenState();
        if (bAgain) {
            codegen::ReleaseGeneratedCode(program);
            // The frames must be reset before the list is cleared below, because the list is what
            // leads to them here.
            for (CProcedureCallExpr* pCall : state.recordedFrames) {
                pCall->nExpansionStart = -1;
                pCall->nExpansionSize = -1;
            }
            // With the counter at 4 before the first round and 7 after it, the second round starts
            // from 4 again and not from 7.
            state.nBreakCounter = nBreakCounterAtFirstRound;
        } else {
            nBreakCounterAtFirstRound = state.nBreakCounter;
        }
        state.recordedFrames.clear();
        state.bAnotherLayoutRound = bAnotherMayFollow;
        // Cleared for each round, so TemporariesAboveMarks answers for the latest round alone.
        state.bTemporariesAboveMark = false;
    }
    bool TemporariesAboveMarks() override { return CodeGenState().bTemporariesAboveMark; }
    void EndLayoutRounds() override { CodeGenState().bAnotherLayoutRound = false; }
    bool PlaceConstantPoolListing(CProgramNode& program) override {
        return codegen::PlaceConstantPoolListing(program);
    }
    CInstruction* FindInstructionFor(CProgramNode& program, uint32_t nSerial) override {
        return codegen::FindInstructionFor(program, nSerial);
    }
    void WriteAssemblyListing(CDocumentWithText* pDocument) override { DrawAssemblyErrorListing(pDocument); }
    void DumpSyntaxTree(CProgramNode& /*program*/, CDocumentWithText* pDocument) override {
        DumpProgramSyntaxTree(pDocument);
    }
    void ResetAllocation(CProgramNode& program) override { codegen::ResetAllocation(program); }
    void GenerateInitializer(CVariableSymbol& variable) override { variable.GenerateInitializer(); }
    void GenerateValue(CExpression& expression, COperand& opResult) override {
        codegen::GenerateValue(expression, opResult);
    }
    void ClearConstantPool() override { ::ClearConstantPool(); }
    int32_t GetConstantPoolSize() override { return ::GetConstantPoolSize(); }
    int32_t GetCodeSize(CProgramNode& program) override { return SumCodeSize(&program); }
    int32_t GetSegmentCodeSize(const CBlockStatement* pSegment) override {
        // A null pointer or a block that is not a segment gives 0. Nested segments are not
        // counted, unlike in GetCodeSize.
        auto* p = dynamic_cast<const CCodeSegment*>(pSegment);
        return p ? p->code.instructions.GetTotalSize() : 0;
    }

  private:
    // Adds a segment's own size to those of its child segments, recursively. A program with 10 of
    // its own and two tasks of 20 and 30 gives 60; children that are not segments are not entered.
    static int32_t SumCodeSize(CStatement* pStatement) {
        int32_t n = 0;
        if (auto* pSegment = dynamic_cast<CCodeSegment*>(pStatement))
            n += pSegment->code.instructions.GetTotalSize();
        if (auto* pBlock = dynamic_cast<CBlockStatement*>(pStatement))
            for (CStatement* p = pBlock->pFirstChild; p; p = p->pNextStatement)
                if (dynamic_cast<CCodeSegment*>(p))
                    n += SumCodeSize(p);
        return n;
    }
};

// Has static lifetime, so the pointer handed to SetCodeGeneration stays valid while the program
// runs.
CCodeGenerator g_codeGenerator;

} // namespace

// The front end reaches this code through the object and the hook set here, so this has to run
// before the first compilation that generates code.
void InstallCodeGeneration() {
    SetCodeGeneration(&g_codeGenerator);
    SetFinishAllocationHook(&FinishVariableAllocation);
    InitDatalogSourceTable();
}
