// What the user does while a long compile holds the window, sent through the X server and met by
// the real failure box: keys typed meanwhile reach the text, in order, before the box comes; the
// window manager's close sent meanwhile is carried out, with its question, once the compile ends;
// and the box of a program named at start comes after the main window.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/driver/compile_driver.h"
#include "compiler/frontend/compile_interfaces.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "editor/templates/template_store.h"
#include "editor/wx/text_view.h"
#include "platform/wx/wx_modal_hook.h"
#include "ui/support/app_driver.h"
#include "ui/support/own_display.h"
#include "ui/support/x_user.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace {

const char kBoxTitle[] = "VELTRA Message";

// 3,000 lines, each with an undefined name: a compile that ends in the box.
std::string ProgramWithManyErrors() {
    std::string strText = "task main()\r\n{\r\n";
    for (int i = 0; i < 3000; ++i)
        strText += "  x" + std::to_string(i) + " = y;\r\n";
    return strText + "}\r\n";
}

// The IDE started with the program open (its first compile's box answered by the script).
CShellDocument* StartWithManyErrors(CAppDriver& app) {
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    if (!app.Start())
        return nullptr;
    CShellDocument* pDocument = theApp->OpenDocumentFile(app.WriteFile("errors.c", ProgramWithManyErrors()));
    app.Pump();
    return pDocument;
}

CTextView* FrontTextView(CAppDriver& app) {
    CChildFrame* pChild = app.Frame() ? app.Frame()->GetActiveChild() : nullptr;
    return pChild ? dynamic_cast<CTextView*>(pChild->GetContent()) : nullptr;
}

// Tells another thread while the application is held by a compile: from the compile's begin, as
// the shell hears it, until the application next takes a key. Asked to, the compile's begin holds
// the window until the other thread lets it go (at most 60 s): what the user sends meanwhile meets
// a compile that holds the window, however fast the machine compiles.
class CCompileWatch : public ICompileShell, public wxEventFilter {
  public:
    explicit CCompileWatch(bool bHoldUntilLetGo = false)
        : m_pShell(SetCompileShell(this)), m_bHold(bHoldUntilLetGo) {
        wxEvtHandler::AddFilter(this);
    }
    ~CCompileWatch() override {
        wxEvtHandler::RemoveFilter(this);
        SetCompileShell(m_pShell);
    }
    void ShowCompileSummary(const std::string& strText) override { m_pShell->ShowCompileSummary(strText); }
    void ShowCompileFailure(const std::string& strText) override { m_pShell->ShowCompileFailure(strText); }
    void CloseRobotWindow() override { m_pShell->CloseRobotWindow(); }
    void BeginWaitCursor() override {
        bHeld = true;
        m_pShell->BeginWaitCursor();
        for (int i = 0; i < 6000 && m_bHold && !m_bLetGo; ++i)
            veltra_test::CXUser::Pause(10);
    }
    // The held compile goes on.
    void LetGo() { m_bLetGo = true; }
    void EndWaitCursor() override { m_pShell->EndWaitCursor(); }
    CDocumentWithText* GetStatisticsDocument() override { return m_pShell->GetStatisticsDocument(); }
    void DropCurrentProgram() override { m_pShell->DropCurrentProgram(); }
    const CDocumentWithText* GetCurrentProgramDocument() override {
        return m_pShell->GetCurrentProgramDocument();
    }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KEY_DOWN)
            bHeld = false;
        return Event_Skip;
    }
    // Waits (at most 30 s) until a compile holds the application.
    bool WaitUntilHeld() const {
        for (int i = 0; i < 3000 && !bHeld; ++i)
            veltra_test::CXUser::Pause(10);
        return bHeld;
    }
    std::atomic<bool> bHeld{false};

  private:
    ICompileShell* m_pShell;
    const bool m_bHold;
    std::atomic<bool> m_bLetGo{false};
};

// The real boxes on the screen, each recorded as it is asked, with what the test looks at then.
class CRealBoxes : public platform::IModalHook {
  public:
    explicit CRealBoxes(std::function<std::string()> fnLook = nullptr) : m_fnLook(std::move(fnLook)) {
        m_pBefore = platform::SetModalHook(nullptr);
        platform::InstallWxModalHook();
        m_pWindows = platform::SetModalHook(this);
    }
    ~CRealBoxes() override { platform::SetModalHook(m_pBefore); }
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_texts.push_back(request.strText);
            m_looks.push_back(m_fnLook ? m_fnLook() : std::string());
        }
        return m_pWindows->Ask(request);
    }
    std::vector<std::string> Texts() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_texts;
    }
    std::vector<std::string> Looks() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_looks;
    }

  private:
    std::function<std::string()> m_fnLook;
    platform::IModalHook* m_pBefore = nullptr;
    platform::IModalHook* m_pWindows = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts, m_looks;
};

// The user answers the box in front with Return once it shows (at most 60 s); false when none
// came. Without a window manager the keyboard follows the pointer, so it goes over the box.
bool AnswerTheBoxWithReturn(veltra_test::CXUser& user) {
    for (int i = 0; i < 6000 && !user.IsShown(kBoxTitle); ++i)
        user.Pause(10);
    if (!user.IsShown(kBoxTitle))
        return false;
    int x = 0, y = 0;
    if (user.FindWindow(kBoxTitle, x, y))
        user.MoveTo(x, y);
    for (int i = 0; i < 6000 && !user.HasFocus(kBoxTitle); ++i)
        user.Pause(10); // the box takes the focus (the window manager gives it)
    user.Key(veltra_test::XK_Return);
    return true;
}

std::string MessageOneLine(std::string strText) {
    std::replace(strText.begin(), strText.end(), '\n', ' ');
    return strText;
}

bool HasLine(const CDocumentWithText& document, const std::string& strText) {
    for (int n = 0; n < document.GetLineCount(); ++n)
        if (document.GetLineString(n).find(strText) != std::string::npos)
            return true;
    return false;
}

// Runs the application's loop until the user is done (a modal box runs its own loop inside).
void PumpUntil(CAppDriver& app, const std::atomic<bool>& bDone) {
    wxStopWatch watch;
    while (!bDone && watch.Time() < 120000) {
        app.Pump();
        wxMilliSleep(10);
    }
    app.Pump();
}

} // namespace

// F7 on a program with many errors, then keys typed while it compiles, a blank among them: the
// keys land in the text in the order typed before the failure box comes, and the box still comes
// and waits for its own answer.
TEST(CompileInput, KeysTypedDuringACompileReachTheTextBeforeTheFailureBox) {
    CAppDriver app;
    CShellDocument* pDocument = StartWithManyErrors(app);
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = FrontTextView(app);
    ASSERT_NE(nullptr, pView);
    CDocumentWithText& text = *pDocument->GetTextDocument();
    pView->SetFocus();
    pView->Editor()->GoToPosition(TextPosition{0, 0});
    app.Pump();
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";
    const wxRect rect = pView->GetScreenRect();
    CCompileWatch watch(true);
    CRealBoxes boxes([&] { return HasLine(text, "lost1 lost2") ? "typed" : "not typed"; });
    std::atomic<bool> bDone{false}, bTypedWhileHeld{false}, bBoxShown{false};
    std::thread person([&] {
        user.MoveTo(rect.x + rect.width / 2, rect.y + rect.height / 2);
        user.Pause(100);
        user.Key(veltra_test::XK_F7);
        if (watch.WaitUntilHeld()) {
            user.Type("lost1");
            user.Pause(300);
            user.Type(" lost2");
            user.Sync();
            bTypedWhileHeld = watch.bHeld.load();
        }
        watch.LetGo();
        bBoxShown = AnswerTheBoxWithReturn(user);
        bDone = true;
    });
    PumpUntil(app, bDone);
    person.join();
    EXPECT_TRUE(bTypedWhileHeld) << "the application took keys before all were typed";
    EXPECT_TRUE(HasLine(text, "lost1 lost2"))
        << "keys typed during the compile were lost: " << text.GetLineString(0);
    ASSERT_EQ(1u, boxes.Texts().size());
    EXPECT_EQ(MessageOneLine(kCodeGenerationNotPerformed), MessageOneLine(boxes.Texts()[0]));
    EXPECT_EQ("typed", boxes.Looks()[0]) << "the box came before the keys typed during the compile";
    EXPECT_TRUE(bBoxShown) << "the box never showed (a typed blank pressed its OK)";
    EXPECT_NE(std::string::npos, app.StatusPane(ID_INDICATOR_COMPILE).find("Errors"));
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("keys_typed_during_compile", nullptr, pView)));
}

// Keys typed and then the window's close (Alt+F4 under a window manager, its close message
// without one) while a compile runs: once it ends the close asks to save the typed text, Return
// saves it and the IDE closes, without the failure box for a frame that went.
TEST(CompileInput, ACloseDuringACompileIsCarriedOutWithItsQuestionWhenTheCompileEnds) {
    CAppDriver app;
    CShellDocument* pDocument = StartWithManyErrors(app);
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    const std::string strPath = pDocument->GetPath();
    CTextView* pView = FrontTextView(app);
    ASSERT_NE(nullptr, pView);
    pView->SetFocus();
    pView->Editor()->GoToPosition(TextPosition{0, 0});
    app.Pump();
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";
    const wxRect rect = pView->GetScreenRect();
    const std::string strFrameTitle = app.Frame()->GetTitle().utf8_string();
    CCompileWatch watch(true);
    CRealBoxes boxes;
    std::atomic<bool> bDone{false}, bClosedWhileHeld{false}, bQuestionShown{false};
    std::thread person([&] {
        user.MoveTo(rect.x + rect.width / 2, rect.y + rect.height / 2);
        user.Pause(100);
        user.Key(veltra_test::XK_F7);
        if (watch.WaitUntilHeld()) {
            user.Type("kept");
            if (veltra_test::UnderWindowManager())
                user.AltKey(veltra_test::XK_F4);
            else
                user.SendClose(strFrameTitle);
            user.Sync();
            bClosedWhileHeld = watch.bHeld.load();
        }
        watch.LetGo();
        bQuestionShown = AnswerTheBoxWithReturn(user);
        bDone = true;
    });
    PumpUntil(app, bDone);
    person.join();
    for (int i = 0; i < 100 && app.Frame(); ++i) {
        app.Pump();
        wxMilliSleep(10);
    }
    EXPECT_TRUE(bClosedWhileHeld) << "the application took keys before the close was sent";
    EXPECT_TRUE(bQuestionShown);
    EXPECT_EQ(std::vector<std::string>{"Save changes to errors.c?"}, boxes.Texts())
        << "the close was not carried out, or the failure box came for a frame that went";
    EXPECT_EQ(nullptr, app.Frame()) << "the IDE stayed open";
    EXPECT_NE(std::string::npos, app.ReadFile(strPath).find("kept")) << "the typed text was not saved";
}

// A program named on the command line whose compile fails: the box comes once the main window is
// on the screen, not on an empty desktop before it.
TEST(CompileInput, TheFailureBoxOfAProgramNamedAtStartComesAfterTheMainWindow) {
    CAppDriver app;
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    const std::string strPath = app.WriteFile("named.c", "task main()\r\n{\r\n  x = y;\r\n}\r\n");
    veltra_test::EnsureOwnDisplay(); // the user's screen before the application starts on it
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";
    CRealBoxes boxes;
    std::atomic<bool> bDone{false}, bBoxShown{false};
    std::vector<std::string> shownBesideTheBox;
    const std::string strScreen = CAppDriver::OutputFolder() + "/named_at_start_box.ppm";
    std::thread person([&] {
        for (int i = 0; i < 6000 && !user.IsShown(kBoxTitle); ++i)
            user.Pause(10);
        shownBesideTheBox = user.ShownTitles();
        user.SaveScreen(strScreen);
        bBoxShown = AnswerTheBoxWithReturn(user);
        bDone = true;
    });
    const bool bStarted = app.Start({strPath});
    PumpUntil(app, bDone);
    person.join();
    ASSERT_TRUE(bStarted);
    ASSERT_NE(nullptr, app.Frame());
    EXPECT_TRUE(bBoxShown);
    ASSERT_EQ(1u, boxes.Texts().size());
    EXPECT_EQ(MessageOneLine(kCodeGenerationNotPerformed), MessageOneLine(boxes.Texts()[0]));
    const std::string strFrameTitle = app.Frame()->GetTitle().utf8_string();
    EXPECT_NE(shownBesideTheBox.end(),
              std::find(shownBesideTheBox.begin(), shownBesideTheBox.end(), strFrameTitle))
        << "the box showed before the main window \"" << strFrameTitle
        << "\"; shown: " << ::testing::PrintToString(shownBesideTheBox);
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("named_at_start_after_box")));
}

// F7 on a program of many names of the user's own, once the open compiled it: every name has its
// record from the first compile, and the second finds each one through the store's index (a walk
// over every record for each name held the window for seconds at 25,000 names). The matching's
// work is counted in records compared, which no machine's speed changes.
TEST(CompileInput, ASecondCompileOfManyNamesComparesOnlyEachNamesOwnRecords) {
    CAppDriver app;
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    constexpr int kNames = 3000;
    std::string strText;
    for (int i = 0; i < kNames; ++i)
        strText += "int nName" + std::to_string(i) + ";\r\n";
    strText += "task main()\r\n{\r\n";
    for (int i = 0; i < kNames; ++i)
        strText += "  nName" + std::to_string(i) + " = " + std::to_string(i % 100) + ";\r\n";
    strText += "}\r\n";
    ASSERT_TRUE(app.Start({app.WriteFile("names.c", strText)})) << "no display: run under xvfb-run";
    app.Pump();
    TemplateRecord* pRecord = nullptr;
    ASSERT_TRUE(FindTemplateRecord("nName2999", pRecord)) << "the open's compile made the records";
    CTextView* pView = FrontTextView(app);
    ASSERT_NE(nullptr, pView);
    pView->SetFocus();
    app.Pump();
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";
    const wxRect rect = pView->GetScreenRect();
    const int64_t nComparedBefore = GetTemplateRecordsCompared();
    const std::string strSummaryBefore = app.StatusPane(ID_INDICATOR_COMPILE);
    CCompileWatch watch;
    std::atomic<bool> bDone{false}, bHeld{false}, bAnswered{false};
    std::thread person([&] {
        user.MoveTo(rect.x + rect.width / 2, rect.y + rect.height / 2);
        user.Pause(100);
        user.Key(veltra_test::XK_F7);
        bHeld = watch.WaitUntilHeld();
        user.Key(veltra_test::XK_Shift_L); // taken once the compile let go of the window
        for (int i = 0; i < 60000 && watch.bHeld; ++i)
            user.Pause(10);
        bAnswered = !watch.bHeld;
        bDone = true;
    });
    PumpUntil(app, bDone);
    person.join();
    ASSERT_TRUE(bHeld) << "F7 started no compile";
    ASSERT_TRUE(bAnswered) << "the window never answered after the compile";
    EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE))
        << app.StatusPane(ID_INDICATOR_COMPILE) << " (before: " << strSummaryBefore << ")";
    const int64_t nCompared = GetTemplateRecordsCompared() - nComparedBefore;
    EXPECT_GE(nCompared, kNames) << "the compile matched no names";
    EXPECT_LE(nCompared, 2 * kNames) << "records compared for " << kNames << " names";
    ASSERT_TRUE(FindTemplateRecord("NNAME1234", pRecord));
    EXPECT_EQ(g_pszUserDefinedCategory, GetTemplateCategoryName(pRecord->nCategory));
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("second_compile_of_many_names", nullptr, pView)));
}
