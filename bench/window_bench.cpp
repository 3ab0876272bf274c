// What the user waits for in the whole IDE, through its real window and dialogs on a virtual X
// server of its own, with openbox on it when VELTRA_TEST_WINDOW_MANAGER=openbox, as a user's
// desktop has: keys and clicks go through the X server (XTest) on a connection of their own, as a
// user's do, and each figure runs from the click or key until the window answers input again (a
// probe key is handled), with the paints the source view got meanwhile. A figure of a change waits
// for the change itself first (the text replaced, restored or saved, the compile done): a probe
// answered before the click reached its dialog times nothing.
//   veltra_window_bench replace N   N lines "  motor[motorA] = 100;": Replace All through the Find
//                                   and Replace dialog's own button, closing it, one Ctrl+Z, Ctrl+S
//   veltra_window_bench compile N M F7 on an N-line program of M names of the user's own, once the
//                                   open has compiled it
//   veltra_window_bench end N       the first Ctrl+End in an N-line program; paints over 3 s
//   veltra_window_bench open N      opening an N-line program of about 1.7 compile messages a
//                                   line (it compiles as it opens), with keys typed meanwhile
//   veltra_window_bench idle        idle passes with a focused editor (run it under callgrind:
//                                   bench/window_bench.sh counts the instructions of a pass)
//   veltra_window_bench idle-event  the same, each pass after a key (the key not counted)
// bench/window_bench.sh runs them and prints the figures.
#include "app/command_ids.h"
#include "app/text_documents.h"
#include "app/wx/error_list.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/frontend/compile_interfaces.h"
#include "core/paths.h"
#include "core/text_document.h"
#include "editor/templates/template_store.h"
#include "editor/wx/find_dialogs.h"
#include "editor/wx/text_view.h"
#include "platform/modal.h"
#include "platform/wx/wx_modal_hook.h"
#include "ui/support/own_display.h"
#include "ui/support/x_user.h"

#include <valgrind/callgrind.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The probe: a Shift press, which changes nothing. It is handled once everything before it was.
std::atomic<int> g_nProbesHandled{0};
std::atomic<int> g_nPaints{0};
std::atomic<bool> g_bTimedOut{false};

class CWatch : public wxEventFilter {
  public:
    CWatch() { wxEvtHandler::AddFilter(this); }
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_PAINT && dynamic_cast<CTextView*>(event.GetEventObject()))
            ++g_nPaints;
        else if (type == wxEVT_KEY_UP && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_SHIFT)
            ++g_nProbesHandled;
        return Event_Skip;
    }
};

// Runs on the user's thread: sends what the user does, waits until fnDone (when given) sees its
// effect, then sends the probe and waits for its answer.
double UntilAnswered(veltra_test::CXUser& user, const std::function<void()>& fnAct,
                     const std::function<bool()>& fnDone = nullptr) {
    const Clock::time_point start = Clock::now();
    fnAct();
    while (fnDone && !fnDone()) {
        if (SecondsSince(start) > 600) {
            g_bTimedOut = true;
            return -1;
        }
        user.Pause(1);
    }
    const int nBefore = g_nProbesHandled;
    user.Key(veltra_test::XK_Shift_L);
    while (g_nProbesHandled == nBefore) {
        if (SecondsSince(start) > 600) {
            g_bTimedOut = true;
            return -1;
        }
        user.Pause(1);
    }
    return SecondsSince(start);
}

template <typename Fn> void OnUiThread(Fn fn) {
    std::atomic<bool> bDone{false};
    wxTheApp->CallAfter([&] {
        fn();
        bDone = true;
    });
    while (!bDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// The IDE's message boxes (a first start asks things) take their default answer and are printed;
// the dialogs and choosers are the real ones.
class CBenchModalHook : public platform::IModalHook {
  public:
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        if (request.eKind == platform::EModalKind::MessageBox ||
            request.eKind == platform::EModalKind::DontShowAgain) {
            std::fprintf(stderr, "message box: %s\n", request.strText.c_str());
            return platform::DefaultAnswer(request);
        }
        return m_window.Ask(request);
    }

  private:
    platform::CWxModalHook m_window;
};

CTextView* ActiveView() {
    CChildFrame* pChild = GetMainFrame() ? GetMainFrame()->GetActiveChild() : nullptr;
    return pChild ? dynamic_cast<CTextView*>(pChild->GetContent()) : nullptr;
}

// The lines of the active view's text that hold the word, counted on the user-interface thread
// (so after whatever it is doing).
int LinesWith(const std::string& strWord) {
    int nLines = 0;
    OnUiThread([&] {
        const CDocumentTextFile& text = *ActiveView()->Editor()->GetTextFile();
        for (int n = 0; n < text.GetLineCount(); ++n)
            nLines += text.GetLineString(n).find(strWord) != std::string::npos;
    });
    return nLines;
}

// Whether the active view's text holds the word on its last program line ("}" follows it): one
// handler replaces or restores every line, so that line changes with all the others.
bool LastLineHas(const std::string& strWord) {
    bool bHas = false;
    OnUiThread([&] {
        const CDocumentTextFile& text = *ActiveView()->Editor()->GetTextFile();
        for (int n = text.GetLineCount() - 1; n >= 0; --n)
            if (text.GetLineString(n).find("motor") != std::string::npos) {
                bHas = text.GetLineString(n).find(strWord) != std::string::npos;
                break;
            }
    });
    return bHas;
}

// Counts the compiles that reach their summary, passing everything on to the shell's own.
std::atomic<int> g_nCompiles{0};
class CCompileCount : public ICompileShell {
  public:
    CCompileCount() : m_pShell(SetCompileShell(this)) {}
    ~CCompileCount() override { SetCompileShell(m_pShell); }
    void ShowCompileSummary(const std::string& strText) override {
        m_pShell->ShowCompileSummary(strText);
        ++g_nCompiles;
    }
    void ShowCompileFailure(const std::string& strText) override { m_pShell->ShowCompileFailure(strText); }
    void CloseRobotWindow() override { m_pShell->CloseRobotWindow(); }
    void BeginWaitCursor() override { m_pShell->BeginWaitCursor(); }
    void EndWaitCursor() override { m_pShell->EndWaitCursor(); }
    CDocumentWithText* GetStatisticsDocument() override { return m_pShell->GetStatisticsDocument(); }
    void DropCurrentProgram() override { m_pShell->DropCurrentProgram(); }
    const CDocumentWithText* GetCurrentProgramDocument() override {
        return m_pShell->GetCurrentProgramDocument();
    }

  private:
    ICompileShell* m_pShell;
};
void CountCompiles() {
    static CCompileCount s_count;
}

struct Scenario {
    std::string strMode;
    int nLines = 0;
    int nNames = 0;
    std::string strFolder;
    double dOpenSeconds = 0; // the open that compiled the program first
};

// N lines of M names of the user's own: 50 variables and constants (the robot's memory holds a
// few thousand variables), then ten tasks, each within a code segment, whose statements read every
// constant once.
std::string NamesProgram(const Scenario& s) {
    constexpr int kVariables = 50, kTasks = 10;
    std::string strText;
    for (int i = 0; i < s.nNames; ++i)
        strText += i < kVariables
                       ? "int nValue" + std::to_string(i) + ";\r\n"
                       : "const int kName" + std::to_string(i) + " = " + std::to_string(i % 100) + ";\r\n";
    const int nPerTask = (s.nLines - s.nNames - 3 * kTasks - (kTasks - 1)) / kTasks;
    for (int nTask = kTasks - 1, nStatement = 0; nTask >= 0; --nTask) {
        strText += (nTask ? "task t" + std::to_string(nTask) : std::string("task main")) + "()\r\n{\r\n";
        for (int i = 1; nTask == 0 && i < kTasks; ++i)
            strText += "  StartTask(t" + std::to_string(i) + ");\r\n";
        for (int i = 0; i < nPerTask; ++i, ++nStatement)
            strText += "  nValue" + std::to_string(nStatement % kVariables) + " = kName" +
                       std::to_string(kVariables + nStatement % (s.nNames - kVariables)) + ";\r\n";
        strText += "}\r\n";
    }
    return strText;
}

std::string WriteProgram(const Scenario& s) {
    if (s.strMode == "compile") {
        const std::string strPath = s.strFolder + "/program.c";
        std::ofstream(strPath, std::ios::binary) << NamesProgram(s);
        return strPath;
    }
    std::string strText = "task main()\r\n{\r\n";
    for (int i = 0; i < s.nLines; ++i) {
        if (s.strMode == "replace")
            strText += "  motor[motorA] = 100;\r\n";
        else if (s.strMode == "open") // undeclared names of every initial, and 'y' on most lines
            strText += "  " + std::string(1, char('a' + i % 26)) + "v" + std::to_string(i) +
                       (i % 10 < 7 ? " = y;\r\n" : " = 1;\r\n");
        else
            strText += "  int nValue" + std::to_string(i % 50) + " = 1; // a comment\r\n";
    }
    strText += "}\r\n";
    const std::string strPath = s.strFolder + "/program.c";
    std::ofstream(strPath, std::ios::binary) << strText;
    return strPath;
}

// The Find and Replace dialog while it is shown (closed, it may be gone).
wxDialog* ReplaceDialog() {
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxDialog*>(pWindow); p && p->IsShown() && p->FindWindow(IDC_REPLACE_TEXT))
            return p;
    return nullptr;
}

// The centre of a window on the screen.
void CentreOf(wxWindow* pWindow, int& x, int& y) {
    const wxRect rect = pWindow->GetScreenRect();
    x = rect.x + rect.width / 2;
    y = rect.y + rect.height / 2;
}

void RunReplace(const Scenario& s, veltra_test::CXUser& user) {
    int x = 0, y = 0;
    OnUiThread([&] { CentreOf(ActiveView(), x, y); });
    user.MoveTo(x, y);
    user.Pause(300);
    // The dialog opens from Ctrl+H; its fields are filled as typed text would fill them.
    user.Key('h', true);
    wxDialog* pDialog = nullptr;
    for (int i = 0; i < 2000 && !pDialog; ++i) {
        user.Pause(5);
        OnUiThread([&] { pDialog = ReplaceDialog(); });
    }
    if (!pDialog) {
        std::printf("replace %d: the dialog did not open\n", s.nLines);
        return;
    }
    // Shown to the toolkit, the dialog may still wait for the window manager to place it (at the
    // screen's corner until then, on a loaded machine for longer than a pause): its buttons are
    // where a click finds them once the X server shows it.
    std::string strTitle;
    OnUiThread([&] { strTitle = pDialog->GetTitle().utf8_string(); });
    for (int i = 0; i < 2000 && !user.IsShown(strTitle); ++i)
        user.Pause(5);
    if (!user.IsShown(strTitle)) {
        std::printf("replace %d: the dialog did not come on the screen\n", s.nLines);
        return;
    }
    int bx = 0, by = 0;
    OnUiThread([&] {
        dynamic_cast<wxComboBox*>(pDialog->FindWindow(IDC_FIND_TEXT))->SetValue("motorA");
        dynamic_cast<wxComboBox*>(pDialog->FindWindow(IDC_REPLACE_TEXT))->SetValue("motorB");
        CentreOf(pDialog->FindWindow(ToControlWindowId(IDC_REPLACE_ALL)), bx, by);
    });
    user.MoveTo(bx, by);
    user.Pause(300);
    g_nPaints = 0;
    const double dReplace = UntilAnswered(
        user, [&] { user.Click(bx, by); }, [] { return LastLineHas("motorB"); });
    user.Pause(500); // what the window still paints once it answers
    const int nReplacePaints = g_nPaints;
    const int nReplaced = LinesWith("motorB");
    user.Key(veltra_test::XK_Escape); // closes the dialog
    for (bool bShown = true; bShown;) {
        user.Pause(5);
        OnUiThread([&] { bShown = ReplaceDialog() != nullptr; });
    }
    // A window manager gives the focus back to the frame in its own time: Ctrl+Z sent before
    // would reach no window of ours.
    bool bActive = veltra_test::OwnDisplayWindowManager().empty();
    for (int i = 0; i < 2000 && !bActive; ++i) {
        user.Pause(5);
        OnUiThread([&] { bActive = GetMainFrame()->IsActive(); });
    }
    user.Pause(500);
    OnUiThread([&] { CentreOf(ActiveView(), x, y); });
    user.MoveTo(x, y);
    user.Pause(300);
    g_nPaints = 0;
    const double dUndo = UntilAnswered(
        user, [&] { user.Key('z', true); }, [] { return LastLineHas("motorA"); });
    user.Pause(500);
    const int nUndoPaints = g_nPaints;
    const int nRestored = LinesWith("motorA"), nLeft = LinesWith("motorB");
    user.Key('x'); // a change to save
    user.Pause(300);
    g_nPaints = 0;
    bool bModified = true;
    const double dSave = UntilAnswered(
        user, [&] { user.Key('s', true); },
        [&] {
            OnUiThread([&] { bModified = ActiveView()->Editor()->GetTextFile()->IsModified(); });
            return !bModified;
        });
    std::printf(
        "replace %d matches: Replace All answers after %.3f s (%d paints, %d lines replaced), its Undo "
        "after %.3f s (%d paints, %s), Ctrl+S after %.3f s\n",
        s.nLines, dReplace, nReplacePaints, nReplaced, dUndo, nUndoPaints,
        nRestored == s.nLines && nLeft == 0 ? "all restored" : "NOT all restored", dSave);
}

// The pointer on the editor and the focus in it, and the window answering before a figure starts.
void FocusTheEditor(veltra_test::CXUser& user) {
    int x = 0, y = 0;
    OnUiThread([&] {
        CentreOf(ActiveView(), x, y);
        ActiveView()->SetFocus();
    });
    user.MoveTo(x, y);
    user.Pause(1000);
    UntilAnswered(user, [] {});
}

// F7 once the open has compiled the program: until the compile is done and the window answers.
void RunCompile(const Scenario& s, veltra_test::CXUser& user) {
    FocusTheEditor(user);
    CountCompiles();
    const int nCompilesBefore = g_nCompiles;
    int64_t nComparedBefore = 0;
    OnUiThread([&] { nComparedBefore = GetTemplateRecordsCompared(); });
    const double dCompile = UntilAnswered(
        user, [&] { user.Key(veltra_test::XK_F7); }, [&] { return g_nCompiles > nCompilesBefore; });
    int64_t nCompared = 0;
    std::string strSummary;
    OnUiThread([&] {
        nCompared = GetTemplateRecordsCompared() - nComparedBefore;
        strSummary = GetMainFrame()->GetStatusPane(ID_INDICATOR_COMPILE);
    });
    std::printf("compile %d lines, %d names: F7 answers after %.3f s (\"%s\", %lld template records "
                "compared; the open that compiled it first took %.3f s)\n",
                s.nLines, s.nNames, dCompile, strSummary.c_str(), static_cast<long long>(nCompared),
                s.dOpenSeconds);
}

void RunEnd(const Scenario& s, veltra_test::CXUser& user) {
    int x = 0, y = 0;
    OnUiThread([&] { CentreOf(ActiveView(), x, y); });
    user.MoveTo(x, y);
    user.Pause(1000);
    g_nPaints = 0;
    const double dEnd = UntilAnswered(
        user, [&] { user.Key(veltra_test::XK_End, true); },
        [] {
            bool bAtEnd = false;
            OnUiThread([&] {
                TextViewModel& model = ActiveView()->Model();
                bAtEnd = model.GetCaret().nLine == model.GetLineCount() - 1;
            });
            return bAtEnd;
        });
    const int nAnswerPaints = g_nPaints;
    user.Pause(3000);
    std::printf("end %d lines: Ctrl+End answers after %.3f s (%d paints), %d paints within 3 s\n", s.nLines,
                dEnd, nAnswerPaints, int(g_nPaints));
}

void RunOpen(const Scenario& s, veltra_test::CXUser& user, const std::string& strPath) {
    int x = 0, y = 0;
    OnUiThread([&] { CentreOf(GetMainFrame(), x, y); });
    user.MoveTo(x, y);
    user.Pause(300);
    CountCompiles();
    const int nCompilesBefore = g_nCompiles;
    const Clock::time_point start = Clock::now();
    wxTheApp->CallAfter([strPath] { theApp->OpenDocumentFile(strPath); });
    user.Pause(200);
    const double dAnswer =
        UntilAnswered(
            user, [&] { user.Type("qqq"); }, [&] { return g_nCompiles > nCompilesBefore; }) +
        0.2;
    user.Pause(1000);
    int nKept = 0, nErrorRows = 0;
    std::string strSummary;
    OnUiThread([&] {
        if (CTextView* pView = ActiveView())
            for (int n = 0; n < pView->Model().GetLineCount(); ++n)
                nKept += pView->Model().GetLineText(n).find("qqq") != std::string::npos;
        strSummary = GetMainFrame()->GetStatusPane(ID_INDICATOR_COMPILE);
        if (CSourceReferencesPane* pPane = GetErrorListPane())
            nErrorRows = pPane->GetDocument().GetLineCount();
    });
    std::printf("open %d lines: the window answers %.3f s after the open starts; keys typed meanwhile %s; "
                "\"%s\", %d rows in the error list (%.1f s in all)\n",
                s.nLines, dAnswer, nKept ? "kept" : "LOST", strSummary.c_str(), nErrorRows,
                SecondsSince(start));
}

// One hundred idle passes of the running IDE with the editor focused, counted by callgrind from
// the first pass's start to the last one's end (the loop runs these same passes when it idles);
// with bAfterEvent each pass follows an event (a Shift press and release in the editor, which
// changes nothing), the event itself not counted.
void RunIdle(veltra_test::CXUser& user, bool bAfterEvent) {
    FocusTheEditor(user);
    bool bFocused = false;
    OnUiThread([&] {
        bFocused = wxWindow::FindFocus() == ActiveView();
        if (!bAfterEvent)
            CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0; i < 100; ++i) {
            if (bAfterEvent) {
                for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
                    wxKeyEvent key(type);
                    key.m_keyCode = WXK_SHIFT;
                    key.SetEventObject(ActiveView());
                    ActiveView()->GetEventHandler()->ProcessEvent(key);
                }
                CALLGRIND_START_INSTRUMENTATION;
            }
            wxTheApp->ProcessIdle();
            if (bAfterEvent)
                CALLGRIND_STOP_INSTRUMENTATION;
        }
        if (!bAfterEvent)
            CALLGRIND_STOP_INSTRUMENTATION;
    });
    std::printf("idle: 100 passes%s, the editor %s\n", bAfterEvent ? " each after a key" : "",
                bFocused ? "focused" : "NOT focused");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    Scenario s;
    s.strMode = argv[1];
    s.nLines = argc > 2 ? std::atoi(argv[2]) : 5;
    s.nNames = s.strMode == "compile" ? (argc > 3 ? std::atoi(argv[3]) : s.nLines / 4) : 0;
    if (s.strMode == "compile" && (s.nNames <= 50 || s.nNames * 2 >= s.nLines))
        return 2;
    char szFolder[] = "/tmp/veltra-window-bench-XXXXXX";
    if (!::mkdtemp(szFolder))
        return 2;
    s.strFolder = szFolder;
    ::mkdir((s.strFolder + "/program").c_str(), 0755);
    // The system include and the templates the build put beside the program, as an installation
    // has them; the program with many errors compiles without them.
    char szExe[4096] = {};
    if (::readlink("/proc/self/exe", szExe, sizeof szExe - 1) > 0) {
        const std::string strExe = szExe;
        const std::string strBin = strExe.substr(0, strExe.rfind('/'));
        std::system(("cp -r '" + strBin + "/Includes' '" + s.strFolder + "/program/'").c_str());
    }
    std::ofstream(s.strFolder + "/program/VELTRA.ini", std::ios::binary)
        << "[Compiler]\r\nIncludeSystemDefinitions=" << (s.strMode == "open" ? 0 : 1) << "\r\n";
    ResetProgramFolderForTests(s.strFolder + "/program/");
    const std::string strPath = WriteProgram(s);

    static char arg0[] = "veltra";
    static char arg1[] = "/nosplash";
    static char* wxArgv[] = {arg0, arg1, nullptr};
    static int wxArgc = 2;
    static CBenchModalHook s_hook;
    platform::SetModalHook(&s_hook);
    veltra_test::EnsureOwnDisplay(); // its own screen, and openbox on it when asked
    if (veltra_test::OwnDisplayWindowManager() != "" && !veltra_test::UnderWindowManager())
        return 2; // no openbox
    wxApp::SetInstance(new CVeltraApp());
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit())
        return 2; // no display: run under xvfb-run
    CWatch watch;
    veltra_test::CXUser user;
    if (!user.IsOk())
        return 2;
    std::thread person([&] {
        user.Pause(1500); // the frame is up
        if (s.strMode != "open") {
            const Clock::time_point opening = Clock::now();
            OnUiThread([&] { theApp->OpenDocumentFile(strPath); });
            s.dOpenSeconds = SecondsSince(opening);
            user.Pause(1500);
        }
        if (s.strMode == "replace")
            RunReplace(s, user);
        else if (s.strMode == "compile")
            RunCompile(s, user);
        else if (s.strMode == "end")
            RunEnd(s, user);
        else if (s.strMode == "open")
            RunOpen(s, user, strPath);
        else
            RunIdle(user, s.strMode == "idle-event");
        std::fflush(stdout);
        std::system(("rm -rf '" + s.strFolder + "'").c_str());
        std::_Exit(g_bTimedOut ? 1 : 0); // the toolkit's teardown is no part of the figure
    });
    wxTheApp->OnRun();
    person.join();
    return 0;
}
