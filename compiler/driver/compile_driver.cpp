// The compile command: the resets before a compile, the compile's phases in order on a new
// program node (CompileProgram below is the compile's table of contents), and the outcome for the
// user. Code generation is reached through its interface, which it installs at start-up; the
// front end's own tests install none, and a compile without errors then ends after pass 0.
#include "compiler/driver/compile_driver.h"
#include "compiler/driver/compiled_program.h"

#include "compiler/codegen/nxt_program_image.h"
#include "compiler/codegen/operand_text.h"
#include "compiler/codegen/segment_generation.h"

#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_interfaces.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compiler_tables.h"
#include "compiler/frontend/config_compile.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/precompiled_headers.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/preprocessor_system_include.h"
#include "compiler/frontend/program_node.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/ir/compile_options.h"
#include "core/elapsed_time.h"
#include "core/platform_model.h"

#include <algorithm>
#include <vector>

const char kCodeGenerationNotPerformed[] = "Code generation not performed. Errors during compilation.";

namespace {

// The configuration block's view of the compiled program.
class CDriverConfigServices : public IConfigProgramServices {
  public:
    MotorSensorConfig* GetProgramConfig() override {
        return TheCompilation().pProgramNode ? TheCompilation().pProgramNode->GetMotorSensorConfig()
                                             : nullptr;
    }
    const CDocumentWithText* GetCurrentProgramDocument() override {
        return CompileShell().GetCurrentProgramDocument();
    }
    void EmitAssignConstant(int nSourceType, int nIndex, int nConstant,
                            const CSourcePosition& position) override {
        EmitConfigAssignConstant(nSourceType, nIndex, nConstant, position);
    }
    void EmitGenericOpcode(const std::string& strMnemonic, const std::vector<uint8_t>& bytes,
                           const std::vector<std::string>& operandTexts,
                           const CSourcePosition& position) override {
        EmitConfigGenericOpcode(strMnemonic, bytes, operandTexts, position);
    }
};
CDriverConfigServices g_configServices;

// One pass of code generation begins: its number for the messages, its counters from 0.
void BeginPass(ICodeGeneration& generation, eCompilePass ePass) {
    TheCompilation().nCompilePass = ePass;
    generation.ResetPassCounters();
}

// Rounds of passes 1 and 2 at most: the marks rise only where pass 2 needed more, so a program
// needs a second round rarely and a third hardly ever.
constexpr int kLayoutRounds = 4;

// Pass 1 sizes locals and temporaries, pass 2 emits the code and registers the segments; false
// when pass 2 did not run (too little variable memory) or found an error. Pass 1's temporaries
// are an upper bound of pass 2's by construction: where pass 2 finds a block's temporaries above
// the mark pass 1 left (a decision of the code that reads addresses pass 1 did not know yet),
// the marks pass 2 reached stay as the floor of a new pass 1, and both run again, until pass 2
// keeps within them; the last round allowed reports the overrun.
bool AssignAddressesAndEmit(CProgramNode& program, ICodeGeneration& generation) {
    const int64_t nStart = ElapsedTime();
    program.nOptimisationTime = 0;
    for (int nRound = 0;; ++nRound) {
        generation.BeginLayoutRound(program, nRound + 1 < kLayoutRounds, nRound > 0);
        program.nVariableMemorySize = generation.ComputeProgramMemorySize(program);

        BeginPass(generation, passAssignAddresses);
        generation.RunCodeGenerationPass(program);
        generation.ReleaseCode(program); // pass 1 only sized locals and temporaries

        program.nVariableMemorySize = generation.ComputeProgramMemorySize(program);
        BeginPass(generation, passEmitCode);
        if (program.nVariableMemorySize > GetPlatformDescriptor().nVariableMemory) {
            ReportAt(CSourcePosition(0, kNoProgramLine), sevSevere, "%s", "Not enough space for variables");
            generation.EndLayoutRounds();
            return false;
        }
        generation.RunCodeGenerationPass(program);
        if (!generation.TemporariesAboveMarks())
            break;
    }
    generation.EndLayoutRounds();
    program.nCodeGenerationTime = ElapsedTime() - nStart - program.nOptimisationTime;
    // An Error found while the code was made (an index out of bounds, a recursive call) keeps the
    // program from being downloaded as much as one found while parsing.
    return !program.HasErrors();
}

// The compile's phases, in order. NewCompile is a full build (the compile command's);
// KeepSystemSymbols reuses the precompiled system headers. False when a file could not be opened
// or when no code was made (errors, too little variable memory).
bool CompileProgram(CProgramNode& program, CSourceFile* pMainFile, eCompileReset kind) {
    ICodeGeneration& generation = CodeGeneration();
    const bool bKeptSystem = kind == eCompileReset::KeepSystemSymbols;
    // Reset: the tables keep only the system symbols, and an earlier compile's code goes.
    if (!program.BeginCompile())
        return false;
    generation.ReleaseCode(program);
    program.ResetProgramState();
    // Sources: the main file, the feature include files, the system include file.
    if (!program.OpenSources(pMainFile, bKeptSystem))
        return program.EndCompile(false);
    // Pass 0 "BuildSyntax": the parse and the whole-program walks.
    BeginPass(generation, passBuildSyntax);
    program.BeginParse();
    generation.ResetAllocation(program);
    program.ParseProgram(bKeptSystem);
    // Passes 1 "Assign Addresses" and 2 "Emit Code", for a program without errors.
    bool bResult = true;
    if (program.HasErrors()) {
        program.SkipCodeGeneration();
        BeginPass(generation, passEmitCode);
        program.nVariableMemorySize = generation.ComputeProgramMemorySize(program);
        bResult = false;
    } else if (generation.CanGenerateCode()) {
        bResult = AssignAddressesAndEmit(program, generation);
        if (!generation.PlaceConstantPoolListing(program))
            generation.ListConstantPool(program);
    }
    // The unreferenced-symbol pass, the precompiled-header list, the end-of-compile checks.
    program.FinishCompile(bKeptSystem);
    return program.EndCompile(bResult);
}

} // namespace

void InstallCompileDriverServices() {
    SetConfigProgramServices(&g_configServices);
}

void InstallCompilerServices() {
    StartFrontEnd();
    InstallOperandNames();
}

void InitCompileDriver() {
    InstallCompilerServices();
    InstallCodeGeneration();
    InitCompiler();
    InitParser();
    InstallCompileDriverServices();
}

void ShutdownCompileDriver() {
    ResetCompileState(eCompileReset::ShutDown);
    ShutdownCompiler();
}

void ResetCompiler(eCompileReset kind) {
    CompileShell().CloseRobotWindow();
    ResetCompileState(kind);
}

bool CanKeepSystemSymbols(const CSourceFile* pMainFile) {
    if (!TheCompilation().pProgramNode || !HasSystemIncludeState())
        return false;
    const std::vector<CSourceFile*>& listed = TheCompilation().sourceFiles.cachedFiles;
    bool bSystemFile = false;
    for (size_t i = 0; i < listed.size(); ++i) {
        CSourceFile* pFile = listed[i];
        if (i == 0 && pFile && pFile->nKind == sfMain)
            continue;
        if (!pFile || pFile == pMainFile || pFile->nKind != sfSystemInclude || !IsSourceDocumentOpen(pFile) ||
            !pFile->IsUnchangedSinceCompile())
            return false;
        bSystemFile = true;
    }
    return bSystemFile;
}

bool RunCompiler(CSourceFile* pMainFile, eCompileReset kind) {
    const CCompileOptionsScope options;
    InstallCompileDriverServices();
    SetProgramCompiling(true);
    CodeGeneration().ClearConstantPool();
    delete TheCompilation().pProgramNode;
    TheCompilation().pProgramNode = new CProgramNode();
    // Every compile starts from what the system include files declared; a full build has just
    // emptied the tables of those too.
    TheCompilation().KeepSystemSymbols();
    const PlatformDescriptor* pPlatform = GetPlatformDescriptorByType(CompileOptions().PlatformType);
    TheCompilation().bByteVariables = !pPlatform || pPlatform->bByteVariables != 0;
    const bool bResult = CompileProgram(*TheCompilation().pProgramNode, pMainFile, kind);
    SetProgramCompiling(false);
    // With "CreateExecutableFileOnPC" the NXT program file also goes beside the source.
    std::string strError;
    if (bResult && pMainFile && !WriteExecutableFileOnPC(pMainFile->GetPathName(), strError))
        ReportAt(g_posNone, sevWarning, "%s", strError.c_str());
    return bResult;
}

bool CompileDocument(CSourceFile* pMainFile, eCompileReset kind) {
    // Whether the kept system symbols fit, the compile and its statistics all read these.
    const CCompileOptionsScope options;
    const bool bKeep = kind == eCompileReset::KeepSystemSymbols && CanKeepSystemSymbols(pMainFile);
    if (bKeep) {
        // The user's statements go before the symbols they name (the compile's reset).
        CompileShell().CloseRobotWindow();
        TheCompilation().pProgramNode->DeleteUserStatements();
        // Every other file is scanned afresh, as in a full build, so that the scanner's messages
        // come again.
        std::vector<CSourceFile*> documents;
        GetSourceFileDocuments(documents);
        const std::vector<CSourceFile*>& kept = TheCompilation().sourceFiles.cachedFiles;
        for (CSourceFile* pFile : documents)
            if (pFile->nKind != sfSystemInclude || std::find(kept.begin(), kept.end(), pFile) == kept.end())
                pFile->SetRescanNeeded();
    } else {
        ResetCompiler(eCompileReset::NewCompile);
    }
    const bool bResult =
        RunCompiler(pMainFile, bKeep ? eCompileReset::KeepSystemSymbols : eCompileReset::NewCompile);
    if (TheCompilation().pProgramNode)
        TheCompilation().pProgramNode->ReportCompileStatistics(CompileShell().GetStatisticsDocument());
    if (!bResult && TheCompilation().sourceFiles.nErrorCount > 0)
        CompileShell().ShowCompileFailure(kCodeGenerationNotPerformed);
    return bResult;
}
