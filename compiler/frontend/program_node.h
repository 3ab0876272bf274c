// The compiled program: the root of the syntax tree and the code segment that holds the whole
// program's top-level statements (declarations, procedures, tasks). One exists per compile
// (pProgramNode). The driver runs the compile's phases on it in order (compile_driver.cpp): the
// node's front-end part of each is here. It opens the main file, the feature include files and
// the system include file as the preprocessor's input frames (a stack, so they are read in the
// reverse order: the system include file first, the main file last), parses the top level (pass 0
// "BuildSyntax") and runs the whole-program walks; after code generation, the unreferenced-symbol
// pass and the saving of the precompiled-header file list. Afterwards the node keeps the tree,
// the times and the counts for the statistics until the next compile.
#pragma once
#include "compiler/frontend/code_segments.h"
#include "compiler/frontend/compile_state.h"

#include <cstdint>
#include <memory>
#include <string>

class CSourceFile;
class CDocumentWithText;
class MotorSensorConfig;

// A robot file the program refers to (the NXT download sends those that need it).
struct CReferencedFile {
    std::string strFileName;
    bool bNeedsDownload = false;
};

class CProgramNode : public CCodeSegment {
  public:
    static constexpr int kReferencedFileRecords = 10;
    static constexpr int kMaxReferencedFiles = 9;
    static constexpr int kErrorLimit = 100;

    CProgramNode();
    // The system include statements go to the compile object's keptSystemNodes, the code is released, the
    // source-file registry emptied.
    ~CProgramNode() override;

    int GetStatementType() const override { return stmtTask; }
    void Accept(IStatementVisitor& visitor) override;
    std::string GetKindName() const override { return "Complete File Block"; }
    std::string GetCodeBlockName() const override { return "Main procedure"; }
    // Its own symbol's name, "mainTask" without one.
    std::string GetSegmentName() const override;
    void GetMemoryNeeds(int32_t& nSize, int32_t& nHighWaterMark, int32_t& nClass);
    void ResetAllocation();

    // The front end's phases of one compile, in the driver's order. bKeptSystem: the compile
    // reuses the precompiled system headers (KeepSystemSymbols) rather than reading them again.
    // The node takes back the symbols of the tables and starts the clock; false when the
    // compiler's tables were never made.
    bool BeginCompile();
    // After an earlier compile's code is released: the node's own state, the predefined symbols
    // and the source-file registry.
    void ResetProgramState();
    // The main file, the feature include files and the system include file (or the kept symbols
    // that stand for it); false when one could not be opened (reported).
    bool OpenSources(CSourceFile* pMainFile, bool bKeptSystem);
    // The parse's clock starts (the driver has begun pass 0); then, once code generation reset
    // the allocation, the parse and the whole-program walks.
    void BeginParse();
    void ParseProgram(bool bKeptSystem);
    bool HasErrors() const;
    // A compile with errors makes no code: no code times, the program as the scope (the driver
    // then begins pass 2 without its walk, for the statistics).
    void SkipCodeGeneration();
    // The unreferenced-symbol pass, the precompiled-header list and the end-of-compile checks.
    void FinishCompile(bool bKeptSystem);
    // The clock stopped and the wait cursor gone; answers bResult.
    bool EndCompile(bool bResult);
    // The syntax-tree dump of the whole program (code generation writes it).
    virtual void DumpSyntaxTree(CDocumentWithText* pDocument);
    // The "Memory Map" window's text (memory_map_listing.cpp).
    void DumpMemoryMap(CDocumentWithText* pDocument);

    void Reset();
    // The top-level loop of pass 0.
    void ParseTopLevel();
    // Every top-level statement deleted (system include statements too); the kept table emptied
    // first without deleting.
    void DeleteStatements();
    // The user's top-level statements deleted with everything inside them (copies of system
    // include code too); the system include statements stay in place.
    void DeleteUserStatements();
    void DeleteStatementsKeepingSystem(bool bKeepSystem);
    void AppendTopLevelStatement(CStatement* pStatement);
    // Records the top-level statements of system include files in the compile object's
    // keptSystemNodes.
    void KeepSystemNodes();
    // The top-level statements in source order.
    CStatement* GetFirstStatement() const { return pFirstChild; }
    int GetStatementCount() const;

    void CreateMotorSensorConfig();
    MotorSensorConfig* GetMotorSensorConfig() const { return pMotorSensorConfig.get(); }
    void ClearReferencedFiles();
    // Records a robot file the program refers to; at most 9 are recorded (false for a further one).
    bool AddReferencedFile(const std::string& strFileName, bool bNeedsDownload);
    int GetReferencedFileCount() const { return nReferencedFiles; }
    const CReferencedFile& GetReferencedFile(int i) const { return aReferencedFiles[i]; }
    void AddOptimisedBytes(int32_t nCount) { nOptimiserByteCount += nCount; }

    // The statistics text (empty when no file is registered).
    void BuildCompileStatistics(std::string& strText);
    // With "ShowCompileStatistics" on, the statistics into the document; in every case the compile
    // summary in the status bar.
    void ReportCompileStatistics(CDocumentWithText* pDocument);

    // Each program node its own number, so a record made from an earlier one is known as such.
    const uint64_t nProgramSerial;
    // Times (ElapsedTime ticks).
    int64_t nCompileStartTime = 0;
    int64_t nCompileEndTime = 0;
    int64_t nIncludesDoneTime = 0;
    int64_t nParseEndTime = 0;
    int64_t nOptimisationTime = 0;
    int64_t nCodeGenerationTime = 0;
    int64_t nTotalTime = 0;

    CReferencedFile aReferencedFiles[kReferencedFileRecords];
    int32_t nReferencedFiles = 0;
    int32_t nOptimiserByteCount = 0;
    std::unique_ptr<MotorSensorConfig> pMotorSensorConfig;
    int32_t nVariableMemorySize = 0;

  private:
    // Feature include files by the feature bits, each pushed as a "Feat Include" frame.
    void OpenFeatureIncludeFiles();
    bool OpenSystemFileById(int nLocationId);
    void DeclareMainProcedure();
    void RunWholeProgramWalks(CBlockStatement* pSavedScope);

    CStatement* pLastStatement = nullptr; // the tail of the top-level list while parsing
};

// The compile object's keptSystemNodes: count 0 and the table cleared, nodes untouched; or every recorded
// node deleted first.
void ClearKeptNodeTable();
void DeleteKeptSystemNodes();

// "No compile errors" or "%d Errors, %d Warnings", shown in the status bar.
std::string FormatCompileSummary(int nErrors, int nWarnings);
void SetCompileSummary(int nErrors, int nWarnings);

// The message listing of all files when a main file is registered, otherwise the assembly
// listing with its error messages (code generation writes it).
void WriteProgramListing(CDocumentWithText* pDocument);
// The compiled program's answer for serials of its code (the program node's; false without a
// program).
bool FindCompiledProgramSerial(uint32_t nSerial, CSourcePosition& posOut);
// The message listing of all registered files: system include files, then feature include files,
// then the main file (user include files inside their includers), each pass from the last file to
// the first; then the compiled program's statistics (none without a program) and the main file's
// remaining lines.
void WriteCompileMessageListing(CDocumentWithText* pDocument, bool bListSourceLines);

// The first instruction of the program's code that belongs to the source object of the serial;
// null without a program or code.
CInstruction* FindProgramInstructionBySerial(uint32_t nSerial);

// Cheap checks at the phase boundaries, firing in the checked build only. Where the parse ends:
// every parse level closed, the symbol table back at the program's global level 1, no messages
// held back. Where the compile ends: the same with the program's level closed too (level 0).
void CheckParseEndInvariants();
void CheckCompileEndInvariants();
