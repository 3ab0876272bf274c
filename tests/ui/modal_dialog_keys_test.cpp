// Every modal dialog the menus open, shown for real and closed from the keyboard as a user closes
// it: Escape, and the window's close (Alt+F4 under a window manager, the close message a window
// manager sends without one). Each closes as its Cancel would, the IDE stays open, and the main
// window takes the next key typed into the program. Keys go through the X server (XTest).
#include "app/command_ids.h"
#include "platform/wx/wx_modal_hook.h"
#include "ui/shell_test_start.h"
#include "ui/support/editor_windows.h"
#include "ui/support/own_display.h"
#include "ui/support/x_user.h"

#include <gtest/gtest.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The real dialogs on the screen, each answer recorded.
class CRealDialogs : public platform::IModalHook {
  public:
    CRealDialogs() {
        m_pBefore = platform::SetModalHook(nullptr);
        platform::InstallWxModalHook();
        m_pWindows = platform::SetModalHook(this);
    }
    ~CRealDialogs() override { platform::SetModalHook(m_pBefore); }
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        platform::ModalAnswer answer = m_pWindows->Ask(request);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_asked.push_back(request.eKind == platform::EModalKind::Dialog ? request.strDialogName
                                                                        : "box: " + request.strText);
        m_results.push_back(answer.nResult);
        return answer;
    }
    std::vector<std::string> Asked() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_asked;
    }
    std::vector<int> Results() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_results;
    }

  private:
    platform::IModalHook* m_pBefore = nullptr;
    platform::IModalHook* m_pWindows = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_asked;
    std::vector<int> m_results;
};

int TextLength(const CDocumentWithText& document) {
    int nLength = 0;
    for (const std::string& strLine : DocumentLines(document))
        nLength += int(strLine.size());
    return nLength;
}

enum class EClose { Escape, Return, Window };

const char* CloseName(EClose eClose) {
    switch (eClose) {
    case EClose::Escape:
        return "Escape";
    case EClose::Return:
        return "Return";
    default:
        return veltra_test::UnderWindowManager() ? "Alt+F4" : "the window's close";
    }
}

struct Row {
    int nCommand;
    const char* pszName;
    std::vector<EClose> closes;
};

// What the user saw of one dialog.
struct Outcome {
    std::string strTitle;
    bool bShown = false;
    bool bClosed = false;
};

// The user's side: waits for the dialog's window (a new title on the screen), closes it the way
// asked, and once it is gone types one letter over the program's text. A dialog that stays is
// closed as a window, so that the test goes on.
void ActAsUser(veltra_test::CXUser& user, const std::vector<std::string>& before, EClose eClose,
               const wxRect& editor, const std::string& strShot, Outcome& outcome) {
    for (int i = 0; i < 2000 && !outcome.bShown; ++i, user.Pause(10))
        for (const std::string& strTitle : user.ShownTitles())
            if (std::find(before.begin(), before.end(), strTitle) == before.end()) {
                outcome.strTitle = strTitle;
                outcome.bShown = true;
            }
    if (!outcome.bShown)
        return;
    int x = 0, y = 0;
    if (user.FindWindow(outcome.strTitle, x, y))
        user.MoveTo(x, y); // without a window manager the keyboard follows the pointer
    user.Pause(400);       // the dialog has drawn and holds the focus
    if (!strShot.empty())
        user.SaveScreen(strShot + "_shown.ppm");
    if (eClose == EClose::Escape)
        user.Key(veltra_test::XK_Escape);
    else if (eClose == EClose::Return)
        user.Key(veltra_test::XK_Return);
    else if (veltra_test::UnderWindowManager())
        user.AltKey(veltra_test::XK_F4);
    else
        user.SendClose(outcome.strTitle);
    for (int i = 0; i < 300 && user.IsShown(outcome.strTitle); ++i)
        user.Pause(10);
    outcome.bClosed = !user.IsShown(outcome.strTitle);
    for (int i = 0; i < 20 && user.IsShown(outcome.strTitle); ++i, user.Pause(300))
        if (veltra_test::UnderWindowManager())
            user.AltKey(veltra_test::XK_F4);
        else
            user.SendClose(outcome.strTitle);
    user.MoveTo(editor.x + editor.width / 2, editor.y + editor.height / 2);
    user.Pause(300);
    user.Type("q");
    if (!strShot.empty()) {
        user.Pause(500); // the main window has drawn where the dialog was
        user.SaveScreen(strShot + "_closed.ppm");
    }
}

TEST(ModalDialogKeys, EveryDialogTheMenusOpenClosesFromTheKeyboardAsItsCancelWould) {
    CAppDriver app;
    StartOnPlatform(app, 15, 0xd, 2); // NXT + TETRIX at the Super User level: every item shows
    ASSERT_NE(nullptr, app.Frame());
    CShellDocument* pDocument = theApp->OpenDocumentFile(app.WriteFile("prog.c", "task main()\n{\n}\n"));
    ASSERT_NE(nullptr, pDocument);
    app.Pump();
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";
    const std::vector<EClose> both = {EClose::Escape, EClose::Window};
    const Row rows[] = {
        {ID_APP_ABOUT, "About", {EClose::Escape, EClose::Return, EClose::Window}},
        {33315, "Preferences", both},
        {32844, "Motors and Sensors Setup", both},
        {33325, "configuration wizard", both},
        {33030, "Platforms and Features", both},
        {ID_EDIT_FIND, "Find", both},
        {ID_EDIT_REPLACE, "Find and Replace", both},
        {33323, "Find in All Files", both},
        {33358, "Application Look", both},
    };
    CRealDialogs dialogs;
    for (const Row& row : rows)
        for (EClose eClose : row.closes) {
            const std::string strWhat = std::string(row.pszName) + " closed by " + CloseName(eClose);
            pView->SetFocus();
            app.Pump();
            const int nLength = TextLength(*pDocument->GetTextDocument());
            const size_t nAsked = dialogs.Asked().size();
            const std::vector<std::string> before = user.ShownTitles();
            const wxRect editor = pView->GetScreenRect();
            // The screen with the About box up and after it went, as the user sees it.
            const std::string strShot =
                row.nCommand == ID_APP_ABOUT
                    ? CAppDriver::OutputFolder() + "/about_" + std::to_string(int(eClose))
                    : std::string();
            Outcome outcome;
            std::atomic<bool> bDone{false};
            std::thread person([&] {
                ActAsUser(user, before, eClose, editor, strShot, outcome);
                bDone = true;
            });
            EXPECT_TRUE(app.Command(row.nCommand)) << strWhat;
            for (wxStopWatch watch;
                 (!bDone || TextLength(*pDocument->GetTextDocument()) == nLength) && watch.Time() < 20000;) {
                app.Pump();
                wxMilliSleep(10);
            }
            person.join();
            ASSERT_TRUE(outcome.bShown) << row.pszName << " never showed";
            EXPECT_TRUE(outcome.bClosed) << strWhat << ": \"" << outcome.strTitle << "\" stayed open";
            const std::vector<std::string> asked = dialogs.Asked();
            const std::vector<int> results = dialogs.Results();
            ASSERT_EQ(nAsked + 1, asked.size()) << strWhat << ": " << ::testing::PrintToString(asked);
            // Return takes the box's one answer; the other keys end each dialog as its Cancel does.
            EXPECT_EQ(eClose == EClose::Return ? IDOK : IDCANCEL, results.back())
                << strWhat << " did not end as its " << (eClose == EClose::Return ? "OK" : "Cancel");
            ASSERT_NE(nullptr, app.Frame()) << strWhat << " closed the IDE";
            EXPECT_EQ(nLength + 1, TextLength(*pDocument->GetTextDocument()))
                << "after " << strWhat << " the main window did not take the key typed";
        }
    pDocument->Modify(false);
}

} // namespace
