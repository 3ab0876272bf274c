// The program node's half of each phase the compile driver runs (compiler/driver/compile_driver.cpp):
// the reset of the program-wide state, the opening of the sources, the parse of the top level and
// the whole-program walks, and after code generation the unreferenced-symbol pass; and the
// statistics a compile leaves behind. The one trick is the order of the input files: the
// preprocessor's frames form a stack, so the main file is opened first and the system include
// file last, and the preprocessor reads them the other way round.
#include "compiler/frontend/program_node.h"

#include "compiler/frontend/calls.h"
#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compiler_tables.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/precompiled_headers.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/statements.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/compile_options.h"
#include "core/elapsed_time.h"
#include "core/file_locations.h"
#include "core/format.h"
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/robot_config.h"
#include "core/text_document.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The feature include files by feature bit, in the order they are opened.
struct FeatureIncludeRow {
    // A bit index, not a mask: OpenFeatureIncludeFiles tests 1u << nBit, so the row with 4 answers
    // to mask 0x10. It has to stay below 32.
    uint32_t nBit;
    FileLocationId nLocation;
};
// Bits 3, 5 and 6 have no row, so setting them in the mask opens nothing. A mask of 0x12 opens the
// files of bits 1 and 4, in that order.
constexpr FeatureIncludeRow kFeatureIncludes[] = {
    {0, FLOC_SystemIncludeFeatureBasic},  {1, FLOC_SystemIncludeFeatureIFI},
    {2, FLOC_SystemIncludeFeatureFTC},    {4, FLOC_SystemIncludeFeatureDance},
    {7, FLOC_SystemIncludeFeatureSpare1}, {8, FLOC_SystemIncludeFeatureSpare2},
};

// Code generation reads the syntax, not the tokens: a large program's recording is a tenth of the
// compile's memory. The freed pages go back to the system at once, as the heap's unused middle
// would otherwise keep them for the allocations of code generation's strings.
void ReleaseTokenRecordings() {
    for (int i = 0; i < TheCompilation().sourceFiles.GetCount(); ++i)
        if (CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(i))
            pFile->GetReader().ReleaseRecording();
#if defined(__GLIBC__)
    // malloc_trim is a glibc extension, hence the guard. The argument 0 asks for no spare room to
    // be kept at the top of the heap.
    malloc_trim(0);
#endif
}

// A type that fails this test is an error at the top level, but ParseTopLevel still links the
// statement into the chain.
bool IsAcceptedAtTopLevel(int nType) {
    return nType == stmtNull || nType == stmtDeclaration || nType == stmtProcedure || nType == stmtTask;
}

// stmtUntil is taken as the highest known type, so a statement type numbered after it is reported
// as unknown until this test is changed. ParseTopLevel asks this first, because an unknown type
// fails IsAcceptedAtTopLevel as well and would otherwise get the message about executable
// statements.
bool IsUnknownStatementType(int nType) {
    return nType == stmtAsm || nType == 11 || nType > stmtUntil;
}

// Declared ahead because the two functions call each other: one walks a chain of siblings, the
// other goes down into each sibling's children.
void ReleaseSystemMarks(CStatement* pChain);

// A statement list only skips its system include statements so that the kept top-level ones
// survive; once the driver deletes a top-level statement, the statements inside it must go with
// it, so their marks are cleared first.
void ReleaseNestedSystemMarks(CStatement* pStatement) {
    // Each kind of statement that holds others needs its own branch here. A kind left out would
    // keep the marks on its children, and they would be skipped when their parent is deleted. Null
    // children need no test, as the walk over an empty chain ends at once.
    if (auto* pBlock = dynamic_cast<CBlockStatement*>(pStatement))
        ReleaseSystemMarks(pBlock->pFirstChild);
    if (auto* pFor = dynamic_cast<CForStatement*>(pStatement)) {
        ReleaseSystemMarks(pFor->pBody);
        ReleaseSystemMarks(pFor->pInitializer);
    }
    if (auto* pIf = dynamic_cast<CIfStatement*>(pStatement)) {
        ReleaseSystemMarks(pIf->pThenStatement);
        ReleaseSystemMarks(pIf->pElseStatement);
    }
    // The count is checked against the array size too, so a count above nMaxCatches cannot lead
    // past the end of pCatchBlocks.
    if (auto* pMonitor = dynamic_cast<CMonitorStatement*>(pStatement))
        for (int i = 0; i < pMonitor->nCatchCount && i < CMonitorStatement::nMaxCatches; ++i)
            ReleaseSystemMarks(pMonitor->pCatchBlocks[i]);
    if (auto* pStruct = dynamic_cast<CStructTypedefStatement*>(pStatement))
        ReleaseSystemMarks(pStruct->pFirstMember);
}

void ReleaseSystemMarks(CStatement* pChain) {
    // Siblings are walked in a loop and only nesting recurses, so the stack depth follows how
    // deeply statements are nested and not how many there are.
    for (CStatement* p = pChain; p; p = p->pNextStatement) {
        p->bInSystemIncludeFile = false;
        ReleaseNestedSystemMarks(p);
    }
}

// Deletes one top-level statement with everything inside it.
void DeleteTopLevelStatement(CStatement* pStatement) {
    // Cut off from its siblings first, so that nothing reached from this statement leads on to the
    // rest of the chain. A caller walking the chain must therefore have saved pNextStatement
    // before the call.
    pStatement->pNextStatement = nullptr;
    // Clears the marks below the statement and leaves its own as it is; the explicit delete does
    // not depend on that one.
    ReleaseNestedSystemMarks(pStatement);
    delete pStatement;
}

} // namespace

// ---- construction --------------------------------------------------------------------------------

void CProgramNode::Accept(IStatementVisitor& visitor) {
    visitor.Visit(*this);
}

namespace {
// Atomic, so nodes made on different threads still get different serials. The constructor
// increments before it reads, so the first node gets 1 and 0 can stand for no program.
std::atomic<uint64_t> s_nProgramSerials{0};
}

// Making a node changes the compilation as well as the node: it registers itself as the program
// block, and Reset clears the shared counters, the main task segment and the current scope. A node
// must not be made while another one is being compiled.
CProgramNode::CProgramNode() : nProgramSerial(++s_nProgramSerials) {
    pos = g_posNone;
    posEnd = g_posNone;
    bInSystemIncludeFile = false;
    pParentBlock = nullptr;
    TheCompilation().pProgramNodeBlock = this;
    Reset();
    CreateMotorSensorConfig();
    ClearReferencedFiles();
}

// The order matters. The system statements are noted first, while the chain can still be walked,
// so that a later node can link them in; then the generated code and the source files go, and last
// the pointers that others hold to this node.
CProgramNode::~CProgramNode() {
    KeepSystemNodes();
    CodeGeneration().ReleaseCode(*this);
    TheCompilation().sourceFiles.Reset();
    // Compared with this before clearing, here and below, because a newer node may already have
    // registered itself and its pointer must survive the death of the older one.
    if (TheCompilation().pProgramNodeBlock == this)
        TheCompilation().pProgramNodeBlock = nullptr;
    if (TheCompilation().pProgramNode == this)
        TheCompilation().pProgramNode = nullptr;
    if (TheCompilation().pCurrentScope == this)
        TheCompilation().pCurrentScope = nullptr;
    DetachFromSymbol();
    // Symbols that outlive the node (the kept system symbols) must not point at it.
    for (CSymbolTable* pTable : {static_cast<CSymbolTable*>(TheCompilation().pGlobalSymbolTable),
                                 static_cast<CSymbolTable*>(TheCompilation().pMacroSymbolTable)}) {
        if (!pTable)
            continue;
        for (CSymbol* pSymbol = pTable->pFirstSymbol; pSymbol; pSymbol = pSymbol->pAlphaNext) {
            // A null block marks the symbol as free to be taken over: ParseTopLevel makes the next
            // program node the defining block of a kept variable that has none.
            if (pSymbol->pDefiningBlock == this)
                pSymbol->pDefiningBlock = nullptr;
            // Only procedures answer IsProcedure: no dynamic_cast for each symbol of the tables.
            if (!pSymbol->IsProcedure())
                continue;
            if (auto* pProcedure = static_cast<CProcedureSymbol*>(pSymbol); pProcedure->pCodeSegment == this)
                pProcedure->pCodeSegment = nullptr;
        }
    }
}

// The fixed name serves while the node has no procedure symbol, as before DeclareMainProcedure has
// run.
std::string CProgramNode::GetSegmentName() const {
    return pProcedureSymbol ? pProcedureSymbol->GetName() : std::string("mainTask");
}

// Shared by the constructor and ResetProgramState, so a node compiled again starts with the same
// counters and sizes as a new one. The statements, the referenced files and the recorded times are
// not touched.
void CProgramNode::Reset() {
    TheCompilation().programCounters.Reset();
    nOptimiserByteCount = 0;
    nVariableMemorySize = 0;
    nTempBase = 0;
    nTempHighWaterMark = 0;
    nVariableBaseAddress = -1;
    TheCompilation().pMainTaskSegment = nullptr;
    TheCompilation().pCurrentScope = nullptr;
}

void CProgramNode::CreateMotorSensorConfig() {
    pMotorSensorConfig = std::make_unique<MotorSensorConfig>();
}

// Every slot is overwritten, not just the count, so the file names held by the old entries are
// released too.
void CProgramNode::ClearReferencedFiles() {
    for (CReferencedFile& file : aReferencedFiles)
        file = CReferencedFile();
    nReferencedFiles = 0;
}

// Adds a file once and returns false only when a new name finds the table full. The download flag
// is sticky: adding a name with false and then with true leaves one entry with true, and a later
// false does not take it back. Names are compared exactly, so two spellings that differ in case
// make two entries.
bool CProgramNode::AddReferencedFile(const std::string& strFileName, bool bNeedsDownload) {
    for (int i = 0; i < nReferencedFiles; ++i)
        if (aReferencedFiles[i].strFileName == strFileName) {
            aReferencedFiles[i].bNeedsDownload = aReferencedFiles[i].bNeedsDownload || bNeedsDownload;
            return true;
        }
    if (nReferencedFiles >= kMaxReferencedFiles)
        return false;
    aReferencedFiles[nReferencedFiles++] = CReferencedFile{strFileName, bNeedsDownload};
    return true;
}

// Walks the chain on each call and counts the top level alone; statements inside a procedure or
// block are not included.
int CProgramNode::GetStatementCount() const {
    int n = 0;
    for (const CStatement* p = pFirstChild; p; p = p->pNextStatement)
        ++n;
    return n;
}

void CProgramNode::DumpSyntaxTree(CDocumentWithText* pDocument) {
    CodeGeneration().DumpSyntaxTree(*this, pDocument);
}

// ---- kept system nodes ---------------------------------------------------------------------------

void ClearKeptNodeTable() {
    // Forgets the pointers without deleting the statements. Whoever calls it must have linked or
    // deleted them already, or still hold them in a chain.
    TheCompilation().keptSystemNodes.Clear();
}

// For kept statements that no program node has taken over. If they were still linked in a node's
// chain, that chain would be left pointing at deleted statements.
void DeleteKeptSystemNodes() {
    for (int i = 0; i < TheCompilation().keptSystemNodes.nCount && i < CKeptSystemNodes::kMaxNodes; ++i)
        if (CStatement* pStatement = TheCompilation().keptSystemNodes.apNodes[i])
            DeleteTopLevelStatement(pStatement); // the list it stood in is gone
    ClearKeptNodeTable();
}

// Notes the marked statements in chain order without unlinking them, so for a while they stand
// both in the chain and in the table. ParseTopLevel relinks them in this same order. Statements
// beyond kMaxNodes are not noted.
void CProgramNode::KeepSystemNodes() {
    ClearKeptNodeTable();
    for (CStatement* p = pFirstChild; p; p = p->pNextStatement) {
        if (!p->bInSystemIncludeFile)
            continue;
        if (TheCompilation().keptSystemNodes.nCount >= CKeptSystemNodes::kMaxNodes)
            break;
        TheCompilation().keptSystemNodes.apNodes[TheCompilation().keptSystemNodes.nCount++] = p;
    }
}

void CProgramNode::DeleteStatements() {
    DeleteStatementsKeepingSystem(false);
}

void CProgramNode::DeleteUserStatements() {
    DeleteStatementsKeepingSystem(true);
}

// Puts a statement at the end of the top-level chain.
void CProgramNode::AppendTopLevelStatement(CStatement* pStatement) {
    // A kept statement arrives still pointing at its old neighbour; without this the new chain
    // would run on into the old one.
    pStatement->pNextStatement = nullptr;
    // A null pLastStatement means an empty chain, so pFirstChild and pLastStatement must be
    // cleared together wherever the chain is emptied.
    if (pLastStatement)
        pLastStatement->pNextStatement = pStatement;
    else
        pFirstChild = pStatement;
    pLastStatement = pStatement;
}

// Deletes the top-level statements, or only the user's, relinking the system include's in order.
void CProgramNode::DeleteStatementsKeepingSystem(bool bKeepSystem) {
    // The table may point at statements that are about to be deleted, so it is emptied before the
    // first of them goes.
    ClearKeptNodeTable();
    CStatement* p = pFirstChild;
    // The chain is emptied and built up again from the survivors. With system statements S1 and S2
    // around a user statement U, the chain S1, U, S2 becomes S1, S2.
    pFirstChild = nullptr;
    pLastStatement = nullptr;
    while (p) {
        // Read before either branch, since one clears the pointer and the other frees the
        // statement that holds it.
        CStatement* pNext = p->pNextStatement;
        if (bKeepSystem && p->bInSystemIncludeFile) {
            AppendTopLevelStatement(p);
        } else {
            DeleteTopLevelStatement(p);
        }
        p = pNext;
    }
}

// ---- the compile ---------------------------------------------------------------------------------

bool CProgramNode::OpenSystemFileById(int nLocationId) {
    std::string strPath;
    LoadFileLocation(strPath, FileLocationId(nLocationId));
    if (!FindSourceFile(strPath))
        return false;
    return TheCompilation().pPreprocessor->OpenFileOfKind(strPath, sfFeatureInclude);
}

void CProgramNode::OpenFeatureIncludeFiles() {
    const uint32_t nMask = CompileOptions().nFeatureMask;
    for (const FeatureIncludeRow& row : kFeatureIncludes)
        if (nMask & (1u << row.nBit))
            OpenSystemFileById(row.nLocation); // a missing feature file is skipped silently
}

// Gives the program node a procedure symbol of its own, so that the top level can be named and
// handled like other procedures. When the definition fails, pProcedureSymbol is left as it was and
// the parse goes on.
void CProgramNode::DeclareMainProcedure() {
    CDeclarationType record;
    InitDeclarationType(record);
    CProcedureSymbol* pMain = DefineProcedure(this, procMainBody, "_main__", record, g_posNone, this);
    if (!pMain)
        return;
    pMain->bRead = 1; // never reported as unreferenced
    pProcedureSymbol = pMain;
}

bool CProgramNode::BeginCompile() {
    // Checked before the wait cursor begins, so a false return leaves nothing for EndCompile to
    // undo. The later phases use the preprocessor without testing it and rely on this check.
    if (!TheCompilation().pPreprocessor || !TheCompilation().pGlobalSymbolTable ||
        !TheCompilation().pMacroSymbolTable)
        return false; // the compiler's tables were never made (InitCompiler)
    CompileShell().BeginWaitCursor();
    nCompileStartTime = ElapsedTime();
    ClearReferencedFiles();
    DetachFromSymbol(); // the driver's reset deleted the "_main__" of an earlier compile
    HandSymbolsToProgramNode(TheCompilation().pGlobalSymbolTable);
    HandSymbolsToProgramNode(TheCompilation().pMacroSymbolTable);
    return true;
}

// Needs a BeginCompile that returned true, as the preprocessor is used untested. The source list
// is emptied here so that the main file opened next becomes file 0.
void CProgramNode::ResetProgramState() {
    Reset();
    TheCompilation().pPreprocessor->DefinePredefinedSymbols();
    TheCompilation().sourceFiles.Reset();
}

bool CProgramNode::OpenSources(CSourceFile* pMainFile, bool bKeptSystem) {
    TheCompilation().pCurrentTokenSource = TheCompilation().pPreprocessor;
    if (!TheCompilation().pPreprocessor->OpenMainFile(pMainFile))
        return false;
    OpenFeatureIncludeFiles();

    // The kept system symbols stand for the system include file: reading it again on top of them
    // would declare everything twice. The restore reported why it failed.
    if (bKeptSystem)
        return RestorePrecompiledHeaders();
    // The system include is about to be read afresh, so what was cached from an earlier compile no
    // longer applies. FinishCompile saves a new list at the end of such a build.
    ClearPrecompiledHeaderCache();
    // With the option off the program is compiled without the system include, and that counts as
    // success. With it on, a missing file is fatal, unlike a missing feature file.
    if (CompileOptions().IncludeSystemDefinitions) {
        std::string strPath;
        LoadFileLocation(strPath, FLOC_SystemIncludeFileName);
        if (!FindSourceFile(strPath)) {
            ReportAt(g_posNone, sevFatal, "Cannot open system include file '%s'", strPath.c_str());
            return false;
        }
        if (!TheCompilation().pPreprocessor->OpenFileOfKind(strPath, sfSystemInclude))
            return false;
    }
    return true;
}

void CProgramNode::BeginParse() {
    // Ends the Setup row of the statistics and starts the System row.
    nIncludesDoneTime = ElapsedTime();
}

void CProgramNode::ParseProgram(bool bKeptSystem) {
    CBlockStatement* pSavedScope = nullptr;
    // pSavedScope receives the scope to go back to and is handed to RunWholeProgramWalks, which
    // leaves the scope again. The two must stay paired: the checks expect scope level 1 at the end
    // of the parse and 0 at the end of the compile.
    EnterScope(nullptr, &pSavedScope);
    // On this path the text of the system include is not read, so its symbols have to be back in
    // the tables before the first user token is parsed.
    if (bKeptSystem) {
        RelinkKeptSymbols(TheCompilation().pGlobalSymbolTable);
        RelinkKeptSymbols(TheCompilation().pMacroSymbolTable);
    }

    DeclareMainProcedure();
    ParseTopLevel();

    // File 0 is the main file because OpenSources opens it first. A recorded count of 0 or 1 is
    // taken as empty; 2 already passes.
    CSourceFile* pMain = TheCompilation().sourceFiles.GetFile(0);
    if (pMain && pMain->GetReader().GetRecordedCount() < 2)
        ReportAt(CSourcePosition(0, 0), sevSevere, "%s", "User program file is empty");

    RunWholeProgramWalks(pSavedScope);
    ReleaseTokenRecordings();
    // Filled in only if nothing has set it and the compile has no errors; the last token read then
    // marks the end of the program.
    if (!HasErrors() && posEnd == g_posNone && TheCompilation().pCurrentTokenSource)
        posEnd = TheCompilation().pCurrentTokenSource->previousToken.pos;
}

// Severities are ordered, so this also covers the grades above sevError. Warnings alone leave it
// false.
bool CProgramNode::HasErrors() const {
    return TheCompilation().sourceFiles.nHighestSeverity >= sevError;
}

// Stands in for code generation when that phase is not run. With both times at zero the statistics
// show 0 seconds and a rate of "0" instead of the figures of an earlier compile.
void CProgramNode::SkipCodeGeneration() {
    nOptimisationTime = 0;
    nCodeGenerationTime = 0;
    TheCompilation().pCurrentScope = this;
}

void CProgramNode::FinishCompile(bool bKeptSystem) {
    // Above sevSevere the parse may have been cut short, as it is when there are too many errors,
    // and symbols used in the unread part would look unreferenced.
    if (TheCompilation().sourceFiles.nHighestSeverity <= sevSevere)
        CheckUnreferencedSymbols(TheCompilation().pGlobalSymbolTable);
    // With a kept system include the saved list is the one this compile started from, so it is
    // written only after a full build.
    if (!bKeptSystem)
        SavePrecompiledHeaderList();
    CheckCompileEndInvariants();
}

// Hands its argument back, so a caller can end the compile and return the result in one statement.
// The end time set here must be in place before the statistics are built.
bool CProgramNode::EndCompile(bool bResult) {
    nCompileEndTime = ElapsedTime();
    CompileShell().EndWaitCursor();
    return bResult;
}

void CProgramNode::RunWholeProgramWalks(CBlockStatement* pSavedScope) {
    AssignSubroutineNumbers();
    FindMainTaskSegment();
    CheckMeaninglessStatement();
    // Must come before LeaveScope: it expects the program's scope to be still open, at level 1.
    CheckParseEndInvariants();
    LeaveScope(pSavedScope, pSavedScope);
    // Taken after the walks, so their time counts in the User Files row.
    nParseEndTime = ElapsedTime();
}

// program = { top-level-statement }
// top-level-statement = declaration | typedef | procedure | task | "{" main-body "}" | ";"
void CProgramNode::ParseTopLevel() {
    // A node compiled before drops its old statements (system include ones survive for the kept
    // node table).
    DeleteStatementChain(pFirstChild);
    pFirstChild = nullptr;
    pLastStatement = nullptr;
    // The kept statements go in before any user statement is parsed, so they stand first in the
    // chain.
    for (int i = 0; i < TheCompilation().keptSystemNodes.nCount && i < CKeptSystemNodes::kMaxNodes; ++i)
        if (CStatement* pKept = TheCompilation().keptSystemNodes.apNodes[i]) {
            AppendTopLevelStatement(pKept);
            // A variable takes its memory as its declaration is read: the kept system include's
            // variables take theirs again, first in the program's block as in a full build.
            auto* pDeclarations = pKept->GetStatementType() == stmtDeclaration
                                      ? dynamic_cast<CDeclarationStatement*>(pKept)
                                      : nullptr;
            // The same steps that a fresh reading of the declaration would take, in the same
            // order. Extern variables are passed over, and a variable whose former program node
            // has been destroyed gets this node as its block.
            if (pDeclarations)
                for (CVariableDeclaration* p = pDeclarations->pFirstDeclaration; p; p = p->pNextDeclaration) {
                    CVariableSymbol* pVariable = p->pVariable;
                    if (!pVariable || pVariable->bExtern)
                        continue;
                    if (!pVariable->pDefiningBlock)
                        pVariable->pDefiningBlock = this;
                    FinishSymbolAllocation(pVariable);
                }
        }
    // The chain holds these statements now. Left in the table as well, they could be deleted a
    // second time through DeleteKeptSystemNodes.
    ClearKeptNodeTable();

    TheCompilation().compileFields.nUserSourceStartTime = ElapsedTime();
    // Reads the first token, because the loop and ParseStatement look at a token that is already
    // current.
    TheCompilation().pCurrentTokenSource->NextToken();

    while (CurrentCode() != tokEOF) {
        // Compared after the call to tell a form that was read but yielded no statement from one
        // that made no progress at all.
        const uint32_t nConsumedBefore = TheCompilation().parserState.nTokensConsumed;
        CStatement* pStatement = ParseStatement(this, true);
        if (pStatement) {
            const int nType = pStatement->GetStatementType();
            // By now the current token belongs to whatever follows, so the message is placed at
            // the last token of the statement itself.
            const CSourcePosition posLast = PreviousToken().pos;
            if (IsUnknownStatementType(nType))
                ReportAt(posLast, sevError, "%s",
                         "Invalid (unknown) statement type for 'main' declaration block");
            else if (!IsAcceptedAtTopLevel(nType))
                ReportAt(posLast, sevError, "%s",
                         "Executable statements not valid in 'main' declaration block");
            // Rejected statements stay in the list too, so that they are deleted with it.
            AppendTopLevelStatement(pStatement);
        } else if (TheCompilation().parserState.nTokensConsumed == nConsumedBefore &&
                   CurrentCode() != tokEOF) {
            // A form that yields no statement and reads nothing would never end the loop.
            SkipToken();
        }
        // Tested once per statement, so the count can pass the limit by several before the parse
        // stops. Exactly kErrorLimit errors still let it go on.
        if (TheCompilation().sourceFiles.nErrorCount > kErrorLimit) {
            ReportAtCurrentToken(sevFatal, "%s", "Too many errors. Compilation aborted");
            // The remaining tokens are read without being parsed, so the source stands at tokEOF
            // when the loop is left, as after a normal end.
            while (CurrentCode() != tokEOF)
                TheCompilation().pCurrentTokenSource->NextToken();
            break;
        }
    }
    // Statements from the system include count as well, so this speaks only when the whole input
    // yielded none.
    if (!pFirstChild)
        ReportAtCurrentToken(sevFatal, "%s", "No 'main' statement block defined");
    // A parse given up at a limit: the rest of the input is read now, and what follows speaks
    // again (of the statements built before the limit).
    FinishAbandonedParse();
}

// ---- statistics ----------------------------------------------------------------------------------

void CProgramNode::BuildCompileStatistics(std::string& strText) {
    // Left empty when no source file is known, which ReportCompileStatistics takes as nothing to
    // print.
    strText.clear();
    if (TheCompilation().sourceFiles.GetCount() == 0)
        return;
    ICodeGeneration& generation = CodeGeneration();
    nTotalTime = nCompileEndTime - nCompileStartTime;
    // A time of zero means the stage was not marked, and the stage before stands in for it. With a
    // start of 1000 and both marks zero, Setup and System come out as 0 and the User Files row
    // takes all the time up to the end of the parse.
    const int64_t nIncludesDone = nIncludesDoneTime ? nIncludesDoneTime : nCompileStartTime;
    const int64_t nUserStart = TheCompilation().compileFields.nUserSourceStartTime
                                   ? TheCompilation().compileFields.nUserSourceStartTime
                                   : nIncludesDone;
    // Falls back to 1.0 so that makeRow does not divide by zero.
    const double dFrequency = GetCounterFrequency() > 0 ? double(GetCounterFrequency()) : 1.0;

    int64_t nUserLines = 0, nUserTokens = 0, nSystemLines = 0, nSystemTokens = 0;
    for (int i = 0; i < TheCompilation().sourceFiles.GetCount(); ++i) {
        CSourceFile* pFile = TheCompilation().sourceFiles.GetFile(i);
        if (!pFile)
            continue;
        const int64_t nLines = pFile->CountLines();
        const int64_t nTokens = pFile->GetReader().GetRecordedCount();
        if (pFile->IsSystemOrFeatureInclude()) {
            nSystemLines += nLines;
            nSystemTokens += nTokens;
        } else {
            nUserLines += nLines;
            nUserTokens += nTokens;
        }
    }
    const int64_t nAllLines = nUserLines + nSystemLines;

    struct Row {
        double dSeconds;
        std::string strTotal;
        std::string strSource;
    };
    // Turns ticks into seconds and lines per second. At 1000 ticks a second, 2500 ticks are 2.5
    // seconds, and 5000 lines in all give a total rate of 2000. Each row divides the same
    // program-wide line counts, so a rate compares phases and does not say how many lines that
    // phase handled. Zero seconds keep "0" and avoid the division.
    auto makeRow = [&](int64_t nTicks) {
        const double dSeconds = double(nTicks) / dFrequency;
        Row row{dSeconds, "0", "0"};
        if (dSeconds != 0) {
            row.strTotal = FormatThousands(int64_t(double(nAllLines) / dSeconds));
            row.strSource = FormatThousands(int64_t(double(nUserLines) / dSeconds));
        }
        return row;
    };
    const Row setup = makeRow(nIncludesDone - nCompileStartTime);
    const Row system = makeRow(nUserStart - nIncludesDone);
    const Row user = makeRow(nParseEndTime - nUserStart);
    // These two times are already durations, unlike the rows around them, which subtract one time
    // mark from another.
    const Row generationRow = makeRow(nCodeGenerationTime);
    const Row optimise = makeRow(nOptimisationTime);
    // Measured from start to end and not summed from the rows, so it can exceed their sum.
    const Row total = makeRow(nCompileEndTime - nCompileStartTime);

    const int32_t nSymbols =
        TheCompilation().pGlobalSymbolTable ? TheCompilation().pGlobalSymbolTable->nSymbolCount : 0;
    const float fProbes = TheCompilation().pGlobalSymbolTable
                              ? TheCompilation().pGlobalSymbolTable->GetAverageProbeCount()
                              : 0.0f;

    char szText[4096];
    // The order of the arguments must match the format exactly. The strings made by
    // FormatThousands are temporaries that live until the call has returned, so their c_str()
    // pointers hold for its duration. The task and procedure counters are printed plus one: a
    // counter of 2 shows as 3. Text beyond the buffer would be cut off.
    std::snprintf(szText, sizeof szText,
                  "   %6s User Source file lines,    %6s tokens\n"
                  "   %6s System Include file lines, %6s tokens\n"
                  "   %6s Errors, %s Warnings, %s Info Messages\n"
                  "   %6s Used memory locations (of %d), %d Tasks, %d Procedures\n"
                  "   %6s Constant Pool Size (in bytes)\n"
                  "   %6s Total code bytes, (after %s bytes removed during optimization)\n"
                  "                                 CPU     .....Lines/sec....\n"
                  "                             Seconds         Total   Source\n"
                  "     Scanner/parsing: Setup   %6.3f   %11s  %7s\n"
                  "    Scanner/parsing: System   %6.3f   %11s  %7s\n"
                  "Scanner/parsing: User Files   %6.3f   %11s  %7s\n"
                  "            Code Generation   %6.3f   %11s  %7s\n"
                  "              Code Optimize   %6.3f   %11s  %7s\n"
                  "                      Total   %6.3f   %11s  %7s\n"
                  "   %6s Total symbols added to symbol table\n"
                  "  %6.3f Avg hash bucket depth (1.0 is best possible)",
                  FormatThousands(nUserLines).c_str(), FormatThousands(nUserTokens).c_str(),
                  FormatThousands(nSystemLines).c_str(), FormatThousands(nSystemTokens).c_str(),
                  FormatThousands(TheCompilation().sourceFiles.nErrorCount).c_str(),
                  FormatThousands(TheCompilation().sourceFiles.nWarningCount).c_str(),
                  FormatThousands(TheCompilation().sourceFiles.nInformationCount).c_str(),
                  FormatThousands(nVariableMemorySize).c_str(), int(GetPlatformDescriptor().nVariableMemory),
                  int(TheCompilation().programCounters.nTaskCounter + 1),
                  int(TheCompilation().programCounters.m_nSubroutineCounter + 1),
                  FormatThousands(generation.GetConstantPoolSize()).c_str(),
                  FormatThousands(generation.GetCodeSize(*this)).c_str(),
                  FormatThousands(nOptimiserByteCount).c_str(), setup.dSeconds, setup.strTotal.c_str(),
                  setup.strSource.c_str(), system.dSeconds, system.strTotal.c_str(), system.strSource.c_str(),
                  user.dSeconds, user.strTotal.c_str(), user.strSource.c_str(), generationRow.dSeconds,
                  generationRow.strTotal.c_str(), generationRow.strSource.c_str(), optimise.dSeconds,
                  optimise.strTotal.c_str(), optimise.strSource.c_str(), total.dSeconds,
                  total.strTotal.c_str(), total.strSource.c_str(), FormatThousands(nSymbols).c_str(),
                  double(fProbes));
    strText = szText;
}

// The document may be null: nothing is written then, but the summary of errors and warnings is
// still sent to the shell. The same holds when the statistics option is off.
void CProgramNode::ReportCompileStatistics(CDocumentWithText* pDocument) {
    if (pDocument && CompileOptions().ShowCompileStatistics) {
        std::string strText;
        BuildCompileStatistics(strText);
        if (!strText.empty()) {
            AppendTextLines(pDocument, sevNone, 20, "\nCompile Statistics:");
            if (auto* pTextFile = dynamic_cast<CDocumentTextFile*>(pDocument))
                AppendRawTextToDocument(
                    pTextFile, "  (" + TheCompilation().sourceFiles.GetSourceFileName(0) + ")", 20, true);
            AppendTextLines(pDocument, sevNone, 27, strText);
        }
    }
    SetCompileSummary(TheCompilation().sourceFiles.nErrorCount, TheCompilation().sourceFiles.nWarningCount);
}

// Information messages do not count here. No errors and three warnings give "0 Errors, 3
// Warnings"; the plain sentence needs both counts at zero.
std::string FormatCompileSummary(int nErrors, int nWarnings) {
    if (nErrors == 0 && nWarnings == 0)
        return "No compile errors";
    char szText[80];
    std::snprintf(szText, sizeof szText, "%d Errors, %d Warnings", nErrors, nWarnings);
    return szText;
}

void SetCompileSummary(int nErrors, int nWarnings) {
    CompileShell().ShowCompileSummary(FormatCompileSummary(nErrors, nWarnings));
}

void WriteProgramListing(CDocumentWithText* pDocument) {
    if (!pDocument)
        return;
    // Without a main source file there are no lines or messages to list, so the assembly listing
    // is written in its place.
    if (TheCompilation().sourceFiles.HasMainSourceFile())
        WriteCompileMessageListing(pDocument, false);
    else
        CodeGeneration().WriteAssemblyListing(pDocument);
}

// Searches the node in pProgramNode, which the constructor does not set; it sets
// pProgramNodeBlock. The answer is null when there is no such node.
CInstruction* FindProgramInstructionBySerial(uint32_t nSerial) {
    return TheCompilation().pProgramNode
               ? CodeGeneration().FindInstructionFor(*TheCompilation().pProgramNode, nSerial)
               : nullptr;
}

// The message listing: every file's lines and messages, then the program's statistics.
void WriteCompileMessageListing(CDocumentWithText* pDocument, bool bListSourceLines) {
    CSourceFileList& registry = TheCompilation().sourceFiles;
    registry.ResetListingPositions();
    // One pass for each kind puts the system include first and the main file last. Within a kind
    // the list is walked backwards, because the file opened last is read first.
    for (int nKind : {int(sfSystemInclude), int(sfFeatureInclude), int(sfMain)})
        for (int i = registry.GetCount() - 1; i >= 0; --i) {
            CSourceFile* pFile = registry.GetFile(i);
            if (pFile && pFile->nKind == nKind)
                registry.WriteFileListing(pFile, pDocument, bListSourceLines);
        }
    if (TheCompilation().pProgramNode)
        TheCompilation().pProgramNode->ReportCompileStatistics(pDocument);
    ListRemainingMainFileLines(pDocument);
}

bool FindCompiledProgramSerial(uint32_t nSerial, CSourcePosition& posOut) {
    if (!TheCompilation().pProgramNode)
        return false;
    // The generated code is searched first and the node's own search runs only if that finds
    // nothing. posOut is to be used only when the result is true.
    return CodeGeneration().FindSerialPosition(*TheCompilation().pProgramNode, nSerial, posOut) ||
           TheCompilation().pProgramNode->FindSerialPosition(nSerial, posOut);
}

// Runs inside the program's scope, hence level 1. A nesting or expression depth other than zero
// means that some parse function went in without coming out. Like every assert, these vanish when
// NDEBUG is defined.
void CheckParseEndInvariants() {
    assert(TheCompilation().parserState.nNestingDepth == 0);
    assert(TheCompilation().parserState.nExpressionDepth == 0);
    assert(!TheCompilation().pGlobalSymbolTable || TheCompilation().pGlobalSymbolTable->GetScopeLevel() == 1);
    assert(!AreCompileMessagesHeld());
}

void CheckCompileEndInvariants() {
    assert(TheCompilation().parserState.nNestingDepth == 0);
    assert(TheCompilation().parserState.nExpressionDepth == 0);
    // Level 0 here, against 1 at the end of the parse, because RunWholeProgramWalks has left the
    // program's scope in between.
    assert(!TheCompilation().pGlobalSymbolTable || TheCompilation().pGlobalSymbolTable->GetScopeLevel() == 0);
    assert(!AreCompileMessagesHeld());
}
