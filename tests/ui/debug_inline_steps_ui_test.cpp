// Stepping into and over inline procedures in the IDE, on both simulated robots: a step that
// stops in the body of one in an include (the system include's built-ins, a header of the user's)
// opens the include's tab with the line marked, and Step Over from there comes back to the user's next line.
// After every step exactly one line of the program is marked, in the active tab, within the rows the view
// shows, and the open disassembly marks the stops it lists. Screenshots of the stop in the include and back
// are saved.
#include "app/command_ids.h"
#include "app/wx/doc_templates.h"
#include "app/wx/info_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/source_file.h"
#include "compiler/frontend/source_file_list.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "core/platform_model.h"
#include "debugger/breakpoints.h"
#include "debugger/program_debug.h"
#include "editor/wx/text_view.h"
#include "robot_tools/comm_window.h"
#include "sim/nxt_brick.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kStoppedMarker = 0x80000000u;

// The inline procedures stepped through, with a call of each and the kind of file its body is
// in: every inline built-in of the system include (the test fails when the include gains one
// that has no row here), and one of the user's own header, which no tab shows either.
struct InlineCall {
    const char* pszName;
    const char* pszCall;
    int nFileKind;
};
const InlineCall kInlineCalls[] = {
    {"wait1Msec", "wait1Msec(10);", sfSystemInclude},
    {"Nap", "Nap(2);", sfUserInclude},
};
const char kUserHeader[] = "inline void Nap(const int nTicks)\n{\n  wait10Msec(nTicks / 2);\n}\n";

// The program: for each built-in, a call stepped into (and over from the include) and a call
// stepped over. Lines from 0; the breakpoint stops on the first statement.
struct SteppedProgram {
    std::string strText;
    int nFirstLine = 0;
    // Per built-in: the line of the call stepped into, the line after it, the call stepped over
    // and the line after that.
    std::vector<std::vector<int>> lines;
};
SteppedProgram MakeProgram() {
    SteppedProgram program;
    std::vector<std::string> text = {"int m;", "#include \"helper.h\"", "task main()", "{", "  m = 1;"};
    program.nFirstLine = 4;
    for (const InlineCall& builtIn : kInlineCalls) {
        std::vector<int> lines;
        for (int nCall = 0; nCall < 2; ++nCall) {
            lines.push_back(int(text.size()));
            text.push_back(std::string("  ") + builtIn.pszCall);
            lines.push_back(int(text.size()));
            text.push_back("  m = m + 1;");
        }
        program.lines.push_back(lines);
    }
    text.push_back("}");
    for (const std::string& strLine : text)
        program.strText += strLine + "\n";
    return program;
}

// The inline procedures the system include declares.
std::set<std::string> IncludeInlineProcedures() {
    std::set<std::string> names;
    CSymbolTable* pTable = TheCompilation().pGlobalSymbolTable;
    for (CSymbol* pSymbol = pTable ? pTable->GetFirstSymbol() : nullptr; pSymbol;
         pSymbol = pTable->GetNextSymbol())
        if (pSymbol->IsInlineProcedure()) {
            CSourceFile* pFile =
                TheCompilation().sourceFiles.GetFile(pSymbol->GetDefinitionPosition().nFileIndex);
            if (pFile && pFile->GetKind() == sfSystemInclude)
                names.insert(pSymbol->GetName());
        }
    return names;
}

// Where the stopped task's line is marked: the file and line, with the number of lines marked
// in all the program's files.
struct Mark {
    CSourceFile* pFile = nullptr;
    int nLine = -1;
    int nMarked = 0;
};
Mark FindMark() {
    Mark mark;
    for (CSourceFile* pFile : TheCompilation().sourceFiles.files)
        if (pFile)
            for (int n = 0; n < pFile->GetLineCount(); ++n)
                if (pFile->GetLineMarkers(n) & kStoppedMarker)
                    mark = {pFile, n, mark.nMarked + 1};
    return mark;
}

class DebugInlineSteps : public ::testing::TestWithParam<int> {
  protected:
    // Robot exchanges run on the real clock: a wait gives up only after its passes and a time
    // both ran out, so a loaded machine only makes it slower.
    template <typename Fn> bool PumpUntil(Fn done, int nPasses = 2000, int nMinSeconds = 120) {
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; !done(); ++n) {
            if (n >= nPasses && std::chrono::steady_clock::now() - start >= std::chrono::seconds(nMinSeconds))
                break;
            app.Pump();
            wxMilliSleep(2);
        }
        return done();
    }
    static CProgramDebugDlg* Debugger() { return dynamic_cast<CProgramDebugDlg*>(GetActiveCommWindowDlg()); }
    // One press of a step button, then the status it left once read.
    void Step(CProgramDebugDlg* pWindow, int nButton, const std::string& strWhat) {
        ASSERT_TRUE(PumpUntil([&] { return pWindow->nPendingCommand == DEBUG_COMMAND_NONE; }));
        g_debugger.nBreakpointTask = -1;
        DebugStatusBlock.anTaskStates[0] = TASK_STATE_RUNNING; // seen again once the step has run
        pWindow->OnButton(nButton);
        ASSERT_TRUE(PumpUntil([&] {
            return pWindow->nPendingCommand == DEBUG_COMMAND_NONE &&
                   (DebugStatusBlock.anTaskStates[0] == TASK_STATE_SUSPENDED ||
                    DebugStatusBlock.anTaskStates[0] == TASK_STATE_STOPPED);
        })) << strWhat;
        PumpUntil([&] { return pWindow->nPollState == POLL_DELAY; }, 200, 0);
    }
    // The marked line is the expected one, the only one marked, in the active tab and in sight.
    void ExpectShown(int nFileKind, int nLine, const std::string& strWhat) {
        const bool bInclude = nFileKind != sfMain;
        const Mark mark = FindMark();
        ASSERT_NE(nullptr, mark.pFile) << strWhat << ": no line marked";
        EXPECT_EQ(1, mark.nMarked) << strWhat;
        EXPECT_EQ(nFileKind, mark.pFile->GetKind()) << strWhat;
        if (nLine >= 0) {
            EXPECT_EQ(nLine, mark.nLine) << strWhat;
        }
        CVeltraView* pView = GetActiveVeltraView();
        ASSERT_NE(nullptr, pView) << strWhat;
        EXPECT_EQ(static_cast<CDocumentWithText*>(mark.pFile), pView->GetTextDocument())
            << strWhat << ": the marked file is not the active tab (" << app.ActiveTabTitle() << ")";
        ExpectInSight(pView, mark.nLine, strWhat);
        // A stop the listing lists is marked there, once.
        for (int nKind : {1, 0}) {
            CVeltraView* pListing = GetFirstVeltraView(FindInfoDocument(nKind));
            ASSERT_NE(nullptr, pListing) << strWhat << ": listing " << nKind;
            std::vector<int> marked;
            for (int n = 0; n < pListing->GetTextDocument()->GetLineCount(); ++n)
                if (pListing->GetTextDocument()->GetLineMarkers(n) & kStoppedMarker)
                    marked.push_back(n);
            // The disassembly lists each of the program's lines; the compile's listing holds
            // no references to them, and the include is listed in neither.
            if (bInclude || nKind == 1) {
                EXPECT_LE(marked.size(), 1u) << strWhat << ": listing " << nKind;
                continue;
            }
            ASSERT_EQ(1u, marked.size()) << strWhat << ": listing " << nKind;
            ExpectInSight(pListing, marked[0], strWhat + ", listing " + std::to_string(nKind));
        }
    }
    static void ExpectInSight(CVeltraView* pView, int nLine, const std::string& strWhat) {
        auto* pText = dynamic_cast<CTextView*>(pView->GetContentWindow());
        ASSERT_NE(nullptr, pText) << strWhat;
        const int nTop = pText->Model().GetTopLine();
        EXPECT_TRUE(nLine >= nTop && nLine < nTop + pText->Model().GetVisibleLineCount())
            << strWhat << ": line " << nLine << " out of sight from " << nTop;
    }
    CAppDriver app;
};

TEST_P(DebugInlineSteps, StepIntoAndOverEachInlineBuiltInOfTheIncludeMarkALineAfterEveryStep) {
    const bool bNxt = GetParam() == PLATFORM_NXT;
    std::unique_ptr<sim::CSimulatedRcx> pRcx;
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    app.SetSetting("Settings", "PlatformType", GetParam());
    app.SetSetting("Settings", "UseAdvancedMenus", 1); // Step Into, Step Over and Step Out
    if (bNxt) {
        brick = world.AddBrick("Veltra", "001653001122");
        brick->bInBluetoothReach = false;
        app.SetSetting("Communications", "CheckAnyUSBConnection", 1);
        app.SetSetting("Communications", "UseLastSelectedNxt", 2);
        app.SetSetting("Communications", "NxtLinkSelection", 0);
    } else {
        pRcx = std::make_unique<sim::CSimulatedRcx>();
        ASSERT_FALSE(pRcx->GetPortPath().empty());
        app.SetSetting("Communications", "RCXCommPort", pRcx->GetPortPath());
    }
    app.SetSetting("Communications", "FirstCommunication", 0);
    ASSERT_TRUE(app.InstallBuiltSystemInclude());
    const std::string strInstalled = app.ReadFile(app.ProgramFolder() + "/Includes/VeltraIncludes.h");
    ASSERT_FALSE(strInstalled.empty());
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 1);
    app.SetSetting("Debug", "AutostartContinuousPolling", 1);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    const SteppedProgram program = MakeProgram();
    app.WriteFile("helper.h", kUserHeader);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("inline.c", program.strText)));
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    std::set<std::string> table;
    for (const InlineCall& call : kInlineCalls)
        if (call.nFileKind == sfSystemInclude)
            table.insert(call.pszName);
    ASSERT_EQ(IncludeInlineProcedures(), table) << "a row for each inline built-in of the include";
    ASSERT_TRUE(ToggleBreakpointAtLine(TheCompilation().sourceFiles.GetFile(0), BKPT_SOURCE_LINE, 0, 0,
                                       program.nFirstLine));
    app.Modal().Clear();

    ASSERT_TRUE(app.Command(ID_COMPILE_AND_DOWNLOAD));
    ASSERT_TRUE(PumpUntil([&] {
        return Debugger() && g_debugger.bStatusShown &&
               Debugger()->GetControlText(IDC_DEBUG_START) == "Start";
    })) << "the download and the debugger";
    // The source listing and the disassembly open beside the program: they mark the line of
    // every stop they list.
    ShowInfoWindow(1);
    ShowInfoWindow(0);
    app.Pump();
    CProgramDebugDlg* pWindow = Debugger();
    pWindow->OnButton(IDC_DEBUG_START);
    ASSERT_TRUE(PumpUntil([&] {
        const Mark mark = FindMark();
        return DebugStatusBlock.anTaskStates[0] == TASK_STATE_AT_BREAKPOINT &&
               mark.nLine == program.nFirstLine;
    })) << "the breakpoint";
    app.Modal().Clear();
    ExpectShown(sfMain, program.nFirstLine, "at the breakpoint");

    const std::string strPlatform = bNxt ? "nxt" : "rcx";
    for (size_t i = 0; i < std::size(kInlineCalls); ++i) {
        const std::vector<int>& lines = program.lines[i];
        const std::string strName = kInlineCalls[i].pszName;
        const int nKind = kInlineCalls[i].nFileKind;
        Step(pWindow, IDC_DEBUG_STEP, strName + ": into the call's line");
        ExpectShown(sfMain, lines[0], strName + ": at the call");
        Step(pWindow, IDC_DEBUG_STEP, strName + ": step into");
        ExpectShown(nKind, -1, strName + ": in the include");
        EXPECT_FALSE(app.Screenshot("debug_inline_" + strPlatform + "_" + strName + "_include").empty());
        Step(pWindow, IDC_DEBUG_STEP_OVER, strName + ": step over in the include");
        ExpectShown(sfMain, lines[1], strName + ": back from the include");
        EXPECT_FALSE(app.Screenshot("debug_inline_" + strPlatform + "_" + strName + "_back").empty());
        // The user closes the include's tab: the next stop there opens it again.
        CShellDocument* pInclude = nullptr;
        for (CShellDocument* pDocument : GetAllShellDocuments())
            if (pDocument->GetSourceFile() && pDocument->GetSourceFile()->GetKind() == nKind)
                pInclude = pDocument;
        ASSERT_NE(nullptr, pInclude);
        auto* pChild = dynamic_cast<CChildFrame*>(GetFirstView(pInclude)->GetFrame());
        ASSERT_NE(nullptr, pChild);
        ASSERT_TRUE(pChild->CloseChild(false));
        app.Pump();
        Step(pWindow, IDC_DEBUG_STEP_OVER, strName + ": over to the second call");
        ExpectShown(sfMain, lines[2], strName + ": at the second call");
        // Step Over runs the instructions of the line it stands on: the body expanded in line
        // after the call's own instructions is the next line run, in the include.
        Step(pWindow, IDC_DEBUG_STEP_OVER, strName + ": step over the call");
        ExpectShown(nKind, -1, strName + ": over into the include");
        Step(pWindow, IDC_DEBUG_STEP_OVER, strName + ": step over in the include again");
        ExpectShown(sfMain, lines[3], strName + ": after the call");
        if (HasFatalFailure())
            break;
    }
    CloseCommWindow(true);
    app.Pump();
    // Shown, closed and shown again, the include on disk is as it was installed.
    const std::string strInclude = app.ProgramFolder() + "/Includes/VeltraIncludes.h";
    EXPECT_EQ(strInstalled, app.ReadFile(strInclude));
}

INSTANTIATE_TEST_SUITE_P(Robots, DebugInlineSteps, ::testing::Values(int(PLATFORM_RCX), int(PLATFORM_NXT)));

} // namespace
