// veltra-probe run FILE --platform RCX|NXT|TETRIX [--steps N] [--program-folder DIR]
// Compiles FILE as the compile command does, loads the program into the simulated robot's
// interpreter (every task and subroutine, the constant pool), starts task main and runs every
// started task, one instruction each in turn, until all have ended or N instructions (default
// 10,000,000) have run. Then prints each global of the program's own files as "name = value", in
// declaration order: array elements one a line as "name[i] = value", struct members as
// "name.member = value".
//
// Exit status: 0 every task ended; 1 the compile reported errors (its messages are printed, as by
// compile, and nothing runs); 2 the probe itself failed (bad arguments, unreadable file); 3 the
// instruction budget ran out with a task still running; 4 a task stopped on a fault (the fault is
// printed on standard error). The globals are printed in the cases 0, 3 and 4.
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "core/compile_message.h"
#include "probe_settings.h"
#include "support/program_globals.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: veltra-probe run FILE --platform RCX|NXT|TETRIX [--steps N] "
                         "[--program-folder DIR]\n");
    return 2;
}

class CRunShell : public ICompileShell {
  public:
    void ShowCompileSummary(const std::string&) override {}
    void ShowCompileFailure(const std::string& strText) override { strFailure = strText; }
    const CDocumentWithText* GetCurrentProgramDocument() override { return pProgram; }

    std::string strFailure;
    const CDocumentWithText* pProgram = nullptr;
};

void PrintMessages(const std::string& strMainAsGiven) {
    std::vector<CompileMessageRow> rows;
    CollectCompileMessages(rows);
    for (const CompileMessageRow& row : rows) {
        const std::string& strFile = row.nFileIndex == 0 ? strMainAsGiven : row.strFilePath;
        std::printf("%s:%d: %s: %s\n", strFile.c_str(), row.nLine < 0 ? 0 : row.nLine + 1,
                    GetSeverityRow(row.nSeverity).pszName, row.strText.c_str());
    }
}

} // namespace

int RunRunCommand(const std::vector<std::string>& args) {
    std::string strFile, strFolder;
    int nPlatform = -1;
    long long nSteps = 10000000;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool bHasValue = i + 1 < args.size();
        if (arg == "--platform" && bHasValue) {
            nPlatform = ProbePlatformType(args[++i]);
            if (nPlatform < 0)
                return Usage();
        } else if (arg == "--steps" && bHasValue) {
            char* pEnd = nullptr;
            nSteps = std::strtoll(args[++i].c_str(), &pEnd, 10);
            if (!pEnd || *pEnd || nSteps <= 0 || nSteps > 2000000000)
                return Usage();
        } else if (arg == "--program-folder" && bHasValue) {
            strFolder = args[++i];
        } else if (!arg.empty() && arg[0] != '-' && strFile.empty()) {
            strFile = arg;
        } else {
            return Usage();
        }
    }
    if (strFile.empty() || nPlatform < 0)
        return Usage();

    LoadProbeSettings(strFolder, nPlatform);
    InitCompileDriver();
    CRunShell shell;
    ICompileShell* pPreviousShell = SetCompileShell(&shell);
    CSourceFile* pMain = OpenSourceDocument(strFile);
    if (!pMain) {
        std::fprintf(stderr, "cannot read %s\n", strFile.c_str());
        SetCompileShell(pPreviousShell);
        return 2;
    }
    shell.pProgram = pMain;
    CompileDocument(pMain);
    if (TheCompilation().sourceFiles.nHighestSeverity >= sevError) {
        PrintMessages(strFile);
        if (!shell.strFailure.empty())
            std::printf("%s\n", shell.strFailure.c_str());
        SetCompileShell(pPreviousShell);
        return 1;
    }
    CBytecodeVm vm;
    const int nMain = LoadCompiledProgram(vm);
    if (nMain < 0) {
        std::fprintf(stderr, "the program has no task main\n");
        SetCompileShell(pPreviousShell);
        return 2;
    }
    vm.StartTask(nMain);
    const bool bEnded = vm.Run(static_cast<int>(nSteps));
    for (const std::string& strLine : DescribeGlobals(vm))
        std::printf("%s\n", strLine.c_str());
    SetCompileShell(pPreviousShell);
    const std::string strFault = vm.GetAnyFault();
    if (!strFault.empty()) {
        std::fprintf(stderr, "%s\n", strFault.c_str());
        return 4;
    }
    if (!bEnded) {
        std::fprintf(stderr, "still running after %lld instructions\n", nSteps);
        return 3;
    }
    return 0;
}
