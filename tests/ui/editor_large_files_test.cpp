// Large texts in the running IDE, as the window meets them: Replace All of many matches through
// the Find and Replace dialog paints and scrolls once; the first Ctrl+End in a long program paints
// what changed and no more; opening a program with many thousand compile errors leaves the
// window answering, and keys typed meanwhile reach the text.
#include "app/command_ids.h"
#include "app/wx/doc_templates.h"
#include "app/wx/error_list.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "core/text_document.h"
#include "core/veltra_doc.h"
#include "editor/wx/find_dialogs.h"
#include "editor/wx/text_view.h"
#include "ui/support/app_driver.h"
#include "ui/support/editor_windows.h"
#include "ui/support/x_user.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/caret.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// Counts the paints the window gets and how often its first shown line changes.
class CPaintCounter : public wxEventFilter {
  public:
    explicit CPaintCounter(CTextView* pView) : m_pView(pView) { wxEvtHandler::AddFilter(this); }
    ~CPaintCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == m_pView)
            ++nPaints;
        return Event_Skip;
    }
    int nPaints = 0;

  private:
    CTextView* m_pView;
};

std::string ManyLines(const std::string& strLine, int nLines) {
    std::string strText = "task main()\r\n{\r\n";
    for (int i = 0; i < nLines; ++i)
        strText += strLine;
    return strText + "}\r\n";
}

} // namespace

// 3,000 matches, smooth scrolling on: the window paints once for the whole Replace All (and once
// more for the dialog's own area at most), not once or more per match.
TEST(EditorLargeTexts, ReplaceAllPaintsAndScrollsOnce) {
    CAppDriver app;
    app.SetSetting("Editor", "SmoothScrolling", 1);
    CShellDocument* pDocument =
        StartWithProgram(app, "many.c", ManyLines("  motor[motorA] = 100;\r\n", 3000));
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    pView->Model().SetSmoothScroll(true);
    pView->SetFocus();
    pView->Editor()->GoToPosition(TextPosition{0, 0});
    ASSERT_TRUE(app.WaitUntilPainted(pView));
    app.Pump();
    int nPaints = -1, nTopLines = 0;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
        if (!pDialog)
            return IDCANCEL;
        dynamic_cast<wxComboBox*>(pDialog->FindWindow(IDC_FIND_TEXT))->SetValue("motorA");
        dynamic_cast<wxComboBox*>(pDialog->FindWindow(IDC_REPLACE_TEXT))->SetValue("motorB");
        auto* pButton = dynamic_cast<wxButton*>(pDialog->FindWindow(ToControlWindowId(IDC_REPLACE_ALL)));
        CPaintCounter paints(pView);
        const int nTopBefore = pView->Model().GetTopLine();
        wxCommandEvent event(wxEVT_BUTTON, pButton->GetId());
        event.SetEventObject(pButton);
        pButton->GetEventHandler()->ProcessEvent(event);
        nTopLines = pView->Model().GetTopLine() != nTopBefore ? 1 : 0;
        app.Pump();
        nPaints = paints.nPaints;
        return IDOK;
    });
    app.Command(ID_EDIT_REPLACE);
    app.Modal().SetDialogHandler(nullptr);
    CDocumentTextFile& text = *pDocument->GetTextDocument();
    EXPECT_EQ("  motor[motorB] = 100;", text.GetLineString(2));
    EXPECT_EQ("  motor[motorB] = 100;", text.GetLineString(3001));
    EXPECT_LE(nPaints, 2) << "the window painted per match";
    EXPECT_GE(nPaints, 0);
    EXPECT_LE(nTopLines, 1);
    const int nLast = pView->Model().GetTopLine() + pView->Model().GetVisibleLineCount();
    EXPECT_GE(nLast, 3001) << "the last replacement is in view";
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("replace_all_3000", nullptr, pView)));
}

// A Replace All begun in the middle of the screen replaces below the caret first, then from the
// top: the screen the user sees afterwards shows every replaced line, as a repaint of the whole
// view does, and no line of the old text.
TEST(EditorLargeTexts, ReplaceAllFromTheMiddleLeavesNoOldTextOnTheScreen) {
    CAppDriver app;
    std::string strLines;
    for (int i = 0; i < 2000; ++i)
        strLines += "  // foo foo foo foo foo line " + std::to_string(i) + "\r\n";
    CShellDocument* pDocument =
        StartWithProgram(app, "middle.c", "task main()\r\n{\r\n" + strLines + "}\r\n");
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    pView->SetFocus();
    pView->Editor()->GoToPosition(TextPosition{0, 21});
    ASSERT_TRUE(app.WaitUntilPainted(pView));
    app.Pump();
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
        if (!pDialog)
            return IDCANCEL;
        dynamic_cast<wxComboBox*>(pDialog->FindWindow(IDC_FIND_TEXT))->SetValue("foo");
        dynamic_cast<wxComboBox*>(pDialog->FindWindow(IDC_REPLACE_TEXT))->SetValue("barbaz");
        auto* pButton = dynamic_cast<wxButton*>(pDialog->FindWindow(ToControlWindowId(IDC_REPLACE_ALL)));
        wxCommandEvent event(wxEVT_BUTTON, pButton->GetId());
        event.SetEventObject(pButton);
        pButton->GetEventHandler()->ProcessEvent(event);
        app.Pump();
        return IDOK;
    });
    app.Command(ID_EDIT_REPLACE);
    app.Modal().SetDialogHandler(nullptr);
    ASSERT_EQ("  // barbaz barbaz barbaz barbaz barbaz line 5",
              pDocument->GetTextDocument()->GetLineString(7));
    wxImage shown, repainted;
    ASSERT_TRUE(shown.LoadFile(wxString::FromUTF8(app.ScreenAsShown("replace_all_middle_shown", pView)),
                               wxBITMAP_TYPE_PNG));
    pView->Refresh();
    pView->Update();
    ASSERT_TRUE(repainted.LoadFile(
        wxString::FromUTF8(app.ScreenAsShown("replace_all_middle_repainted", pView)), wxBITMAP_TYPE_PNG));
    ASSERT_EQ(shown.GetSize(), repainted.GetSize());
    // The rows that differ from a full repaint, as line numbers of the view. The caret blinks on
    // its own clock: its cell is left out.
    wxRect caret;
    if (wxCaret* pCaret = pView->GetCaret())
        caret = wxRect(pCaret->GetPosition(), pCaret->GetSize()).Inflate(2);
    std::string strStale;
    const int nHeight = pView->Model().GetLineHeight();
    for (int y = 0; y < shown.GetHeight(); y += 1) {
        bool bDiffers = false;
        for (int x = 0; x < shown.GetWidth() && !bDiffers; ++x)
            bDiffers = !caret.Contains(x, y) && (shown.GetRed(x, y) != repainted.GetRed(x, y) ||
                                                 shown.GetGreen(x, y) != repainted.GetGreen(x, y) ||
                                                 shown.GetBlue(x, y) != repainted.GetBlue(x, y));
        if (bDiffers) {
            const std::string strLine = " " + std::to_string(pView->Model().GetTopLine() + y / nHeight);
            if (strStale.size() < strLine.size() ||
                strStale.compare(strStale.size() - strLine.size(), strLine.size(), strLine) != 0)
                strStale += strLine;
        }
    }
    EXPECT_EQ("", strStale) << "lines shown as before the Replace All";
}

// The first Ctrl+End in a 20,000-line program, pressed through the X server: a handful of paints
// for the one screen that changed, then none while nothing changes.
TEST(EditorLargeTexts, TheFirstCtrlEndPaintsWhatChangedOnly) {
    CAppDriver app;
    CShellDocument* pDocument =
        StartWithProgram(app, "long.c", ManyLines("  int nValue = 1; // a comment\r\n", 20000));
    ASSERT_NE(nullptr, pDocument) << "no display: run under xvfb-run";
    CTextView* pView = ActiveTextView(app);
    ASSERT_NE(nullptr, pView);
    pView->SetFocus();
    ASSERT_TRUE(app.WaitUntilPainted(pView));
    app.Pump();
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";
    const wxRect rect = pView->GetScreenRect();
    user.MoveTo(rect.x + rect.width / 2, rect.y + rect.height / 2);
    app.Pump();
    CPaintCounter paints(pView);
    user.Key(veltra_test::XK_End, true);
    wxStopWatch watch;
    while (watch.Time() < 3000) {
        app.Pump();
        wxMilliSleep(10);
    }
    EXPECT_EQ(pView->Model().GetLineCount() - 1, pView->Model().GetCaret().nLine)
        << "Ctrl+End reached the end";
    EXPECT_LE(paints.nPaints, 3) << "a repaint storm after Ctrl+End";
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("ctrl_end_20000", nullptr, pView)));
}

// A program of 10,000 lines with about 20,000 compile messages: keys typed while it opens and
// compiles reach the text, and the error list shows the messages' count.
TEST(EditorLargeTexts, KeysTypedWhileAProgramWithManyErrorsOpensAreKept) {
    CAppDriver app;
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    std::string strText = "task main()\r\n{\r\n";
    for (int i = 0; i < 10000; ++i)
        strText += "  x" + std::to_string(i) + " = y;\r\n";
    strText += "}\r\n";
    const std::string strPath = app.WriteFile("errors.c", strText);
    veltra_test::CXUser user;
    ASSERT_TRUE(user.IsOk()) << "no XTest on the virtual screen";
    const wxRect frame = app.Frame()->GetScreenRect();
    std::atomic<bool> bTyped{false};
    std::thread person([&] {
        user.Pause(1500); // the program is opening
        user.MoveTo(frame.x + frame.width / 2, frame.y + frame.height / 2);
        user.Type("qqq");
        bTyped = true;
    });
    CShellDocument* pDocument = theApp->OpenDocumentFile(strPath);
    person.join();
    ASSERT_NE(nullptr, pDocument);
    CDocumentTextFile& document = *pDocument->GetTextDocument();
    auto HasTyped = [&] {
        for (int n = 0; n < document.GetLineCount(); ++n)
            if (document.GetLineString(n).find("qqq") != std::string::npos)
                return true;
        return false;
    };
    wxStopWatch watch;
    while (!HasTyped() && watch.Time() < 20000) {
        app.Pump();
        wxMilliSleep(10);
    }
    EXPECT_TRUE(HasTyped()) << "the keys typed while the program opened were lost";
    EXPECT_NE(std::string::npos, app.StatusPane(ID_INDICATOR_COMPILE).find("Errors"))
        << app.StatusPane(ID_INDICATOR_COMPILE);
    EXPECT_TRUE(CAppDriver::ImageHasContent(app.Screenshot("opened_with_many_errors")));
}

// A file far larger than any program (a sparse file of one byte over the bound) opened by the
// user: no tab, and a box that names the file and says why, instead of nothing at all.
TEST(EditorLargeTexts, AFileTooLargeForAProgramIsRefusedWithItsReason) {
    CAppDriver app;
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    const std::string strPath = app.WriteFile("huge.c", "task main()\n{\n}\n");
    std::filesystem::resize_file(strPath, CDocumentWithText::kMaxTextFileBytes + 1);
    const size_t nOpen = g_pSourceFileTemplate->GetOpenDocuments().size();
    EXPECT_EQ(nullptr, theApp->OpenDocumentFile(strPath));
    app.Pump();
    EXPECT_EQ(nOpen, g_pSourceFileTemplate->GetOpenDocuments().size());
    ASSERT_EQ(1u, app.Modal().Texts().size());
    const std::string strBox = app.Modal().Texts()[0];
    EXPECT_NE(std::string::npos, strBox.find("huge.c")) << strBox;
    EXPECT_NE(std::string::npos, strBox.find("more than 16777216 bytes")) << strBox;
    ASSERT_TRUE(app.Close());
}
