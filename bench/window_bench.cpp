// What the user waits for in the whole IDE, through its real window and dialogs under the virtual X
// server: keys and clicks go through the X server (XTest) on a connection of their own, as a
// user's do, and each figure runs from the click or key until the window answers input again (a
// probe key sent right after it is handled), with the paints the source view got meanwhile.
//   veltra_window_bench replace N   N lines "  motor[motorA] = 100;": Replace All through the Find
//                                   and Replace dialog's own button, closing it, one Ctrl+Z, Ctrl+S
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
#include "core/paths.h"
#include "core/text_document.h"
#include "editor/wx/find_dialogs.h"
#include "editor/wx/text_view.h"
#include "platform/modal.h"
#include "platform/wx/wx_modal_hook.h"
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

// Runs on the user's thread: sends what the user does, then the probe, and waits for its answer.
double UntilAnswered(veltra_test::CXUser& user, const std::function<void()>& fnAct) {
    const int nBefore = g_nProbesHandled;
    const Clock::time_point start = Clock::now();
    fnAct();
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

struct Scenario {
    std::string strMode;
    int nLines = 0;
    std::string strFolder;
};

std::string WriteProgram(const Scenario& s) {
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

// The centre of a window on the screen.
void CentreOf(wxWindow* pWindow, int& x, int& y) {
    const wxRect rect = pWindow->GetScreenRect();
    x = rect.x + rect.width / 2;
    y = rect.y + rect.height / 2;
}

void RunReplace(const Scenario& s, veltra_test::CXUser& user) {
    int x = 0, y = 0, nMatchesLeft = -1;
    OnUiThread([&] { CentreOf(ActiveView(), x, y); });
    user.MoveTo(x, y);
    user.Pause(300);
    // The dialog opens from Ctrl+H; its fields are filled as typed text would fill them.
    user.Key('h', true);
    wxDialog* pDialog = nullptr;
    for (int i = 0; i < 2000 && !pDialog; ++i) {
        user.Pause(5);
        OnUiThread([&] {
            for (wxWindow* pWindow : wxTopLevelWindows)
                if (auto* p = dynamic_cast<wxDialog*>(pWindow);
                    p && p->IsShown() && p->FindWindow(IDC_REPLACE_TEXT))
                    pDialog = p;
        });
    }
    if (!pDialog) {
        std::printf("replace %d: the dialog did not open\n", s.nLines);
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
    const double dReplace = UntilAnswered(user, [&] { user.Click(bx, by); });
    user.Pause(500); // what the window still paints once it answers
    const int nReplacePaints = g_nPaints;
    user.Key(veltra_test::XK_Escape); // closes the dialog
    user.Pause(500);
    OnUiThread([&] { CentreOf(ActiveView(), x, y); });
    user.MoveTo(x, y);
    user.Pause(300);
    g_nPaints = 0;
    const double dUndo = UntilAnswered(user, [&] { user.Key('z', true); });
    user.Pause(500);
    const int nUndoPaints = g_nPaints;
    OnUiThread([&] {
        const CDocumentTextFile& text = *ActiveView()->Editor()->GetTextFile();
        nMatchesLeft = 0;
        for (int n = 0; n < text.GetLineCount(); ++n)
            nMatchesLeft += text.GetLineString(n).find("motorA") != std::string::npos;
    });
    user.Key('x'); // a change to save
    user.Pause(300);
    g_nPaints = 0;
    const double dSave = UntilAnswered(user, [&] { user.Key('s', true); });
    std::printf("replace %d matches: Replace All answers after %.3f s (%d paints), its Undo after %.3f s "
                "(%d paints, %s), Ctrl+S after %.3f s\n",
                s.nLines, dReplace, nReplacePaints, dUndo, nUndoPaints,
                nMatchesLeft == s.nLines ? "all restored" : "NOT all restored", dSave);
}

void RunEnd(const Scenario& s, veltra_test::CXUser& user) {
    int x = 0, y = 0;
    OnUiThread([&] { CentreOf(ActiveView(), x, y); });
    user.MoveTo(x, y);
    user.Pause(1000);
    g_nPaints = 0;
    const double dEnd = UntilAnswered(user, [&] { user.Key(veltra_test::XK_End, true); });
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
    const Clock::time_point start = Clock::now();
    wxTheApp->CallAfter([strPath] { theApp->OpenDocumentFile(strPath); });
    user.Pause(200);
    const double dAnswer = UntilAnswered(user, [&] { user.Type("qqq"); }) + 0.2;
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
    int x = 0, y = 0;
    OnUiThread([&] {
        CentreOf(ActiveView(), x, y);
        ActiveView()->SetFocus();
    });
    user.MoveTo(x, y);
    user.Pause(1000);
    UntilAnswered(user, [] {});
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
            OnUiThread([&] { theApp->OpenDocumentFile(strPath); });
            user.Pause(1500);
        }
        if (s.strMode == "replace")
            RunReplace(s, user);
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
