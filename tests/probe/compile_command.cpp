// veltra-probe compile FILE [--platform RCX|NXT|TETRIX] [--program-folder DIR] [--messages OUT]
//                           [--symbols OUT] [--listing OUT] [--image OUT]
// Runs the compile command on FILE as the application does, without a window. The settings are
// loaded as start-up loads them from DIR (DIR/VELTRA.ini when it exists, else a registry store
// kept in DIR), or, without DIR, are a fresh set of defaults in memory: never the user's own
// configuration. --platform overrides the stored platform.
//
// Writes the compile messages one per line, "<file>:<line>: <severity>: <text>" (the main file as
// given, other files as found on the include search; the line 1-based, 0 for a message without a
// line; the severity by name), to OUT or, without --messages, to standard output. Standard output
// then gets what the status bar and the compile command would show: the compile summary and, when
// errors prevented code generation, "Code generation not performed. Errors during compilation.".
// --symbols writes the "Symbol Table" listing. --listing writes the assembly listing as the
// "Disassembly" window shows it. --image writes the program as it would be downloaded: on NXT and
// TETRIX the program file (the "rxe" image with its 200-byte header); on RCX every task's and
// subroutine's code bytes in the order the download sends them, one segment after the other in
// one file. A compile with errors writes no image (there is no code).
//
// Exit status: 0 when no message of severity Error or worse was reported, 1 otherwise, 2 when the
// probe itself fails (bad arguments, a file that cannot be read or written).
#include "compiler/codegen/assembly_listing.h"
#include "compiler/codegen/nxt_program_image.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_report.h"
#include "compiler/frontend/symbol_table.h"
#include "core/compile_message.h"
#include "core/paths.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/veltra_doc.h"
#include "probe_settings.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: veltra-probe compile FILE [--platform RCX|NXT|TETRIX] [--program-folder DIR] "
                 "[--messages OUT] [--symbols OUT] [--listing OUT] [--image OUT]\n"
                 "  --image: NXT/TETRIX the program file as downloaded; RCX each segment's bytes in\n"
                 "           download order, back to back\n");
    return 2;
}

// What the shell would show; the probe prints it at the end.
class CProbeShell : public ICompileShell {
  public:
    void ShowCompileSummary(const std::string& strText) override { strSummary = strText; }
    void ShowCompileFailure(const std::string& strText) override { strFailure = strText; }
    const CDocumentWithText* GetCurrentProgramDocument() override { return pProgram; }

    std::string strSummary;
    std::string strFailure;
    const CDocumentWithText* pProgram = nullptr;
};

bool WriteLines(const std::string& strPath, const std::vector<std::string>& lines) {
    if (strPath.empty()) {
        for (const std::string& strLine : lines)
            std::printf("%s\n", strLine.c_str());
        return true;
    }
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    for (const std::string& strLine : lines)
        file << strLine << '\n';
    file.close();
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> MessageLines(const std::string& strMainAsGiven) {
    std::vector<CompileMessageRow> rows;
    CollectCompileMessages(rows);
    std::vector<std::string> lines;
    for (const CompileMessageRow& row : rows) {
        const std::string& strFile = row.nFileIndex == 0 ? strMainAsGiven : row.strFilePath;
        const int nLine = row.nLine < 0 ? 0 : row.nLine + 1;
        lines.push_back(strFile + ":" + std::to_string(nLine) + ": " + GetSeverityRow(row.nSeverity).pszName +
                        ": " + row.strText);
    }
    return lines;
}

std::vector<std::string> SymbolLines() {
    CVeltraDoc listing;
    WriteSymbolListing(TheCompilation().pGlobalSymbolTable, &listing);
    std::vector<std::string> lines;
    for (int i = 0; i < listing.GetLineCount(); ++i)
        lines.push_back(listing.GetLineString(i));
    return lines;
}

std::vector<std::string> AssemblyListingLines() {
    CVeltraDoc listing;
    WriteDisassemblyDocument(&listing);
    std::vector<std::string> lines;
    for (int i = 0; i < listing.GetLineCount(); ++i)
        lines.push_back(listing.GetLineString(i));
    return lines;
}

bool WriteImage(const std::string& strPath) {
    std::vector<uint8_t> bytes;
    if (IsNxtFamilyPlatform()) {
        std::string strError;
        if (!MakeNxtProgramImage(bytes, strError)) {
            std::fprintf(stderr, "%s\n", strError.c_str());
            return false;
        }
    } else {
        for (const RcxSegmentImage& segment : CollectRcxSegmentImages())
            bytes.insert(bytes.end(), segment.bytes.begin(), segment.bytes.end());
    }
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
        return false;
    }
    return true;
}

} // namespace

int RunCompileCommand(const std::vector<std::string>& args) {
    std::string strFile, strFolder, strMessages, strSymbols, strListing, strImage;
    int nPlatform = -1;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool bHasValue = i + 1 < args.size();
        if (arg == "--platform" && bHasValue) {
            nPlatform = ProbePlatformType(args[++i]);
            if (nPlatform < 0)
                return Usage();
        } else if (arg == "--program-folder" && bHasValue) {
            strFolder = args[++i];
        } else if (arg == "--messages" && bHasValue) {
            strMessages = args[++i];
        } else if (arg == "--symbols" && bHasValue) {
            strSymbols = args[++i];
        } else if (arg == "--listing" && bHasValue) {
            strListing = args[++i];
        } else if (arg == "--image" && bHasValue) {
            strImage = args[++i];
        } else if (!arg.empty() && arg[0] != '-' && strFile.empty()) {
            strFile = arg;
        } else {
            return Usage();
        }
    }
    if (strFile.empty())
        return Usage();

    LoadProbeSettings(strFolder, nPlatform);

    InitCompileDriver();
    CProbeShell shell;
    ICompileShell* pPreviousShell = SetCompileShell(&shell);
    int nStatus = 2;
    if (CSourceFile* pMain = OpenSourceDocument(strFile)) {
        shell.pProgram = pMain;
        CompileDocument(pMain);
        const bool bErrors = TheCompilation().sourceFiles.nHighestSeverity >= sevError;
        bool bWritten = WriteLines(strMessages, MessageLines(strFile));
        if (!strSymbols.empty())
            bWritten = WriteLines(strSymbols, SymbolLines()) && bWritten;
        if (!strListing.empty())
            bWritten = WriteLines(strListing, AssemblyListingLines()) && bWritten;
        if (!strImage.empty() && !bErrors)
            bWritten = WriteImage(strImage) && bWritten;
        std::printf("%s\n", shell.strSummary.c_str());
        if (!shell.strFailure.empty())
            std::printf("%s\n", shell.strFailure.c_str());
        nStatus = !bWritten ? 2 : bErrors ? 1 : 0;
    } else {
        std::fprintf(stderr, "cannot read %s\n", strFile.c_str());
    }
    SetCompileShell(pPreviousShell);
    // The process ends here: its end gives the program's tree, tables and files back at once,
    // which freeing them one by one took a sixth of a small compile. (The IDE frees them when it
    // starts the next compile.)
    return nStatus;
}
