// The toolbar's buttons and the status bar follow what their commands depend on at once, though
// an idle pass after nothing new leaves them as they are: Undo and Redo after a key and an Undo,
// Cut and Copy after a selection, Paste after a copy and whenever the clipboard changes hands
// outside the program's own commands.
#include "app/command_ids.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "editor/text_view_model.h"
#include "ui/support/app_driver.h"
#include "ui/support/x_user.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

#include <atomic>
#include <functional>
#include <thread>
#include <wx/eventfilter.h>

namespace {

// The clipboard's notice of a new owner arrives later through the toolkit: events and idle passes
// run until the condition holds (at most 5 s).
bool PumpUntil(CAppDriver& app, const std::function<bool()>& fnDone) {
    for (int i = 0; i < 250 && !fnDone(); ++i) {
        app.Pump();
        ::wxMilliSleep(20);
    }
    return fnDone();
}

void SetClipboardFromToolkit(const char* pszText) {
    ASSERT_TRUE(wxTheClipboard->Open());
    if (pszText)
        wxTheClipboard->SetData(new wxTextDataObject(pszText));
    else
        wxTheClipboard->Clear();
    wxTheClipboard->Close();
}

} // namespace

TEST(ToolbarStates, TheButtonsFollowTheEditorAndTheClipboard) {
    CAppDriver app;
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("bar.c", "task main()\r\n{\r\n}\r\n")));
    app.Pump();
    CChildFrame* pChild = app.Frame()->GetActiveChild();
    ASSERT_NE(nullptr, pChild);
    pChild->GetContent()->SetFocus();
    app.Pump();
    auto* pBar = dynamic_cast<wxAuiToolBar*>(app.Frame()->GetToolbar(ID_STANDARD_TOOLBAR));
    ASSERT_NE(nullptr, pBar);
    auto Enabled = [&](int nCommand) { return pBar->GetToolEnabled(ToItemId(nCommand)); };

    SetClipboardFromToolkit(nullptr);
    EXPECT_TRUE(PumpUntil(app, [&] { return !Enabled(ID_EDIT_PASTE); })) << "an empty clipboard";
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    const std::string strPosition = app.StatusPane(ID_INDICATOR_POSITION);

    app.TypeText("x");
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO)) << "right after the key";
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    EXPECT_NE(strPosition, app.StatusPane(ID_INDICATOR_POSITION)) << "the caret moved";
    app.Pump(); // idle passes after nothing new keep the states
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));

    app.Command(ID_EDIT_SELECT_ALL);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    app.Command(ID_EDIT_COPY);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE)) << "right after the copy";

    SetClipboardFromToolkit(nullptr);
    EXPECT_TRUE(PumpUntil(app, [&] { return !Enabled(ID_EDIT_PASTE); })) << "the clipboard emptied";
    SetClipboardFromToolkit("motor");
    EXPECT_TRUE(PumpUntil(app, [&] { return Enabled(ID_EDIT_PASTE); })) << "text put on the clipboard";

    app.Command(ID_EDIT_UNDO);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO)) << "the one key taken back";
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
}

namespace {

// Notes the moment the application has taken a key (its key-down handled), so that the first idle
// pass after it can be told apart.
class CKeyTaken : public wxEventFilter {
  public:
    explicit CKeyTaken(int nKeyCode) : m_nKeyCode(nKeyCode) { wxEvtHandler::AddFilter(this); }
    ~CKeyTaken() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KEY_DOWN &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == m_nKeyCode)
            bTaken = true;
        return Event_Skip;
    }
    bool bTaken = false;

  private:
    int m_nKeyCode;
};

} // namespace

// Keys typed through the X server, each changing what a button of the Standard toolbar depends on
// (the text, the selection, the undo history) or nothing at all: in the first idle pass after the
// key the button already shows it, and the others keep their states.
TEST(ToolbarStates, AButtonFollowsAKeyWithinOneIdlePass) {
    CAppDriver app;
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(app.WriteFile("keys.c", "task main()\r\n{\r\n}\r\n")));
    app.Pump();
    CChildFrame* pChild = app.Frame()->GetActiveChild();
    ASSERT_NE(nullptr, pChild);
    wxWindow* pView = pChild->GetContent();
    pView->SetFocus();
    SetClipboardFromToolkit(nullptr);
    app.Pump();
    auto* pBar = dynamic_cast<wxAuiToolBar*>(app.Frame()->GetToolbar(ID_STANDARD_TOOLBAR));
    ASSERT_NE(nullptr, pBar);
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";
    const wxRect rect = pView->GetScreenRect();
    user.MoveTo(rect.x + rect.width / 2, rect.y + rect.height / 2); // a bare screen's keyboard follows it
    struct Row {
        const char* pszWhat;
        unsigned long nKeySym;
        bool bCtrl, bShift;
        int nKeyCode; // as the application sees the key
        int nTool;
        bool bEnabled;
    };
    const Row rows[] = {
        {"a letter typed", veltra_test::XK_a, false, false, 'A', ID_EDIT_UNDO, true},
        {"Shift alone", veltra_test::XK_Shift_L, false, false, WXK_SHIFT, ID_EDIT_COPY, false},
        {"Shift+Left selecting the letter", veltra_test::XK_Left, false, true, WXK_LEFT, ID_EDIT_COPY, true},
        {"Ctrl+Z taking the letter back", 'z', true, false, 'Z', ID_EDIT_REDO, true},
        {"Left ending the selection", veltra_test::XK_Left, false, false, WXK_LEFT, ID_EDIT_CUT, false},
    };
    for (const Row& row : rows) {
        CKeyTaken key(row.nKeyCode);
        bool bSeen = false, bEnabled = false;
        auto onIdle = [&](wxIdleEvent& event) {
            // The bar has updated its buttons in this pass before its idle event.
            if (key.bTaken && !bSeen) {
                bSeen = true;
                bEnabled = pBar->GetToolEnabled(ToItemId(row.nTool));
            }
            event.Skip();
        };
        pBar->Bind(wxEVT_IDLE, onIdle);
        std::atomic<bool> bDone{false};
        std::thread person([&] {
            user.Key(row.nKeySym, row.bCtrl, row.bShift);
            bDone = true;
        });
        for (int i = 0; i < 500 && !(bDone && bSeen); ++i) {
            app.Pump();
            ::wxMilliSleep(10);
        }
        person.join();
        pBar->Unbind(wxEVT_IDLE, onIdle);
        ASSERT_TRUE(bSeen) << row.pszWhat << ": the key never came";
        EXPECT_EQ(row.bEnabled, bEnabled)
            << row.pszWhat << ": the button did not follow in the first idle pass";
    }
}
