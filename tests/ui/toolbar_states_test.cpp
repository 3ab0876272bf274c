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

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

#include <functional>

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
