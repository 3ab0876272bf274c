// F7 as a student meets it: a program with an error shows the failure box, the error-list rows,
// the error marker in the source and the counts in the status bar; a clean program says so; with
// several programs open and none in front, F7 asks which one.
#include "app/command_ids.h"
#include "app/text_documents.h"
#include "app/wx/doc_templates.h"
#include "app/wx/error_list.h"
#include "app/wx/main_frame.h"
#include "app/wx/program_commands.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/driver/compile_driver.h"
#include "core/settings.h"
#include "core/text_line.h"
#include "core/veltra_doc.h"
#include "editor/text_view_model.h"
#include "editor/wx/text_view.h"
#include "ui/support/app_driver.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/toolbar.h>

namespace {
const char kProgramWithError[] = "task main()\r\n{\r\n  int n;\r\n  n = undefinedName;\r\n}\r\n";
const char kCompileCleanProgram[] = "task main()\r\n{\r\n  int n;\r\n  n = 1;\r\n}\r\n";

void StartWithoutSystemHeaders(CAppDriver& app) {
    app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
}

// A program file opened (which compiles it) after a start without system headers.
CShellDocument* StartAndOpenProgram(CAppDriver& app, const char* pszText) {
    StartWithoutSystemHeaders(app);
    CShellDocument* pDocument = theApp ? theApp->OpenDocumentFile(app.WriteFile("prog.c", pszText)) : nullptr;
    app.Pump();
    return pDocument;
}

std::vector<std::string> ErrorListRows() {
    std::vector<std::string> rows;
    if (CSourceReferencesPane* pPane = GetErrorListPane())
        for (int n = 0; n < pPane->GetDocument().GetLineCount(); ++n)
            rows.push_back(pPane->GetDocument().GetLineString(n));
    return rows;
}

// Message boxes wrap their lines; the words are what count.
std::string UnwrappedMessage(std::string strText) {
    std::replace(strText.begin(), strText.end(), '\n', ' ');
    return strText;
}

int CountText(const std::vector<std::string>& texts, const std::string& strText) {
    return int(std::count_if(texts.begin(), texts.end(), [&](const std::string& s) {
        return UnwrappedMessage(s) == UnwrappedMessage(strText);
    }));
}
} // namespace

TEST(Compile, F7OnAProgramWithAnErrorShowsTheBoxTheRowsAndTheMarker) {
    CAppDriver app;
    CShellDocument* pDocument = StartAndOpenProgram(app, kProgramWithError);
    ASSERT_NE(nullptr, pDocument);
    app.Modal().Clear();

    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    EXPECT_EQ(1, CountText(app.Modal().Texts(), kCodeGenerationNotPerformed));
    ASSERT_FALSE(app.Modal().Requests().empty());
    EXPECT_EQ(unsigned(MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST), app.Modal().Requests().back().nStyle);
    EXPECT_EQ("1 Errors, 0 Warnings", app.StatusPane(ID_INDICATOR_COMPILE));
    EXPECT_EQ(0, theApp->m_bProgramDownloaded) << "a failed compile never downloads";

    std::vector<std::string> rows = ErrorListRows();
    ASSERT_FALSE(rows.empty());
    bool bNamesTheSymbol = false;
    for (const std::string& strRow : rows)
        bNamesTheSymbol = bNamesTheSymbol || strRow.find("undefinedName") != std::string::npos;
    EXPECT_TRUE(bNamesTheSymbol) << rows.front();
    EXPECT_TRUE(app.PaneShown(ID_ERRORS_PANE));

    CDocumentWithText* pText = pDocument->GetTextDocument();
    EXPECT_TRUE(pText->GetLineMarkers(3) & markerMessageError) << "the line with the error is marked";
    EXPECT_FALSE(pText->GetLineMarkers(2) & markerMessageError);

    // Next from the first row shows the error's line in the source.
    CSourceReferencesPane* pPane = GetErrorListPane();
    ASSERT_TRUE(app.Query(ID_REFERENCE_NEXT).bEnabled);
    auto* pBar = dynamic_cast<wxToolBar*>(pPane->FindWindow(ID_REFERENCE_TOOLBAR));
    ASSERT_NE(nullptr, pBar);
    EXPECT_TRUE(pBar->GetToolEnabled(ToItemId(ID_REFERENCE_NEXT)))
        << "the pane's own buttons follow the rows";
    ASSERT_TRUE(app.Command(ID_REFERENCE_CURRENT));
    app.Pump();
    int nRow = pPane->GetCaretRow();
    EXPECT_TRUE(pPane->GetDocument().GetLineMarkers(nRow) & 0x20000000);
    EXPECT_TRUE(pText->GetLineMarkers(3) & 0x20000000) << "the source line is the current line";

    std::string strShot = app.Screenshot("failed_compile");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot));

    // The next compile starts from an empty list: the markers of the old one go.
    app.Modal().Clear();
    pText->SetLineMarker(0x20000000, 0, true, true);
    ClearErrorList();
    EXPECT_TRUE(ErrorListRows().empty());
    EXPECT_FALSE(pText->GetLineMarkers(0) & 0x20000000);
    EXPECT_FALSE(app.Query(ID_REFERENCE_NEXT).bEnabled) << "an empty list disables Next";
    EXPECT_FALSE(app.Query(ID_REFERENCE_PREVIOUS).bEnabled);
    EXPECT_FALSE(app.Query(ID_REFERENCE_CURRENT).bEnabled);
}

TEST(Compile, F7OnACleanProgramSaysNoCompileErrors) {
    CAppDriver app;
    ASSERT_NE(nullptr, StartAndOpenProgram(app, kCompileCleanProgram));
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    EXPECT_EQ("No compile errors", app.StatusPane(ID_INDICATOR_COMPILE));
    EXPECT_EQ(0, CountText(app.Modal().Texts(), kCodeGenerationNotPerformed));
    EXPECT_TRUE(app.Modal().Texts().empty());
}

TEST(Compile, OpeningAProgramCompilesIt) {
    CAppDriver app;
    ASSERT_NE(nullptr, StartAndOpenProgram(app, kProgramWithError));
    EXPECT_EQ("1 Errors, 0 Warnings", app.StatusPane(ID_INDICATOR_COMPILE));
    EXPECT_EQ(1, CountText(app.Modal().Texts(), kCodeGenerationNotPerformed));
}

TEST(Compile, TwoProgramsWithoutOneInFrontAskWhichOne) {
    CAppDriver app;
    StartWithoutSystemHeaders(app);
    std::string strFirst = app.WriteFile("first.c", kCompileCleanProgram);
    std::string strSecond = app.WriteFile("second.c", kCompileCleanProgram);
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strFirst));
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strSecond));
    app.Pump();
    // An information window in front: neither program is the active view.
    CShellDocument* pInfo = dynamic_cast<CShellDocument*>(
        theApp->m_pDocTemplates[tplTextInfo]->CreateDocument(wxEmptyString, wxDOC_NEW));
    ASSERT_NE(nullptr, pInfo);
    app.Pump();
    SetCurrentProgramDocument(nullptr);
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    std::vector<std::string> texts = app.Modal().Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(UnwrappedMessage(FormatMultipleProgramsMessage({strFirst, strSecond})),
              UnwrappedMessage(texts.front()));
    EXPECT_EQ(kNoProgramToCompile, texts.back());
}

TEST(Compile, AnUntitledProgramIsSavedFirstAndCancelCompilesNothing) {
    CAppDriver app;
    StartWithoutSystemHeaders(app);
    ASSERT_TRUE(app.Command(ID_FILE_NEW));
    app.Pump();
    app.TypeText("task main() { int n; n = undefinedName; }");
    app.Modal().Clear();
    app.Modal().PushResult(IDCANCEL); // the Save As chooser
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    std::vector<platform::ModalRequest> requests = app.Modal().Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_NE(platform::EModalKind::MessageBox, requests[0].eKind);
    EXPECT_EQ(0, CountText(app.Modal().Texts(), kCodeGenerationNotPerformed));
}

TEST(Compile, TheRcxInstructionSetFailsWithItsOwnReason) {
    CAppDriver app;
    ASSERT_NE(nullptr, StartAndOpenProgram(app, kCompileCleanProgram));
    theSettings.UseRCXInstructionSet = 1;
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    theSettings.UseRCXInstructionSet = 0;
    std::vector<std::string> texts = app.Modal().Texts();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(UnwrappedMessage(kRcxInstructionSetRefused), UnwrappedMessage(texts[0]));
}

TEST(Compile, ChoosingTheSameMenuLevelTwiceChangesNothing) {
    CAppDriver app;
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.Command(ID_MENU_LEVEL_EXPERT));
    EXPECT_EQ("1", app.StoredSetting("Settings", "UseAdvancedMenus"));
    EXPECT_TRUE(app.Query(ID_MENU_LEVEL_EXPERT).bChecked);
    EXPECT_FALSE(app.Query(ID_MENU_LEVEL_BASIC).bChecked);
    EXPECT_FALSE(SetMenuLevel(*theApp, 1));
    EXPECT_TRUE(SetMenuLevel(*theApp, 0));
}

// F7 on an open program with an error: the faulty line shows its mark and keeps its colours at
// once, as Open and Compile shows them, on the screen as the user sees it after the command (no
// repaint asked for), and again once the line is mended; a double-click on the message leaves one
// caret, on the faulty line.
TEST(Compile, F7MarksTheFaultyLineAtOnceAndKeepsItsColours) {
    CAppDriver app;
    ASSERT_TRUE(app.InstallBuiltSystemInclude());
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    CShellDocument* pDocument = theApp->OpenDocumentFile(
        app.WriteFile("prog.c", "task main()\r\n{\r\n  motor[motorA] = 100\r\n  wait1Msec(1000);\r\n}\r\n"));
    ASSERT_NE(nullptr, pDocument);
    CChildFrame* pChild = app.Frame()->GetActiveChild();
    auto* pView = pChild ? dynamic_cast<CTextView*>(pChild->GetContent()) : nullptr;
    ASSERT_NE(nullptr, pView);
    CDocumentWithText* pText = pDocument->GetTextDocument();
    auto Colours = [&](int nLine) {
        std::vector<RowPaintOp> ops;
        pView->Model().BuildRow(nLine, ops);
        std::vector<std::pair<std::string, uint32_t>> runs;
        for (const RowPaintOp& op : ops)
            if (op.kind == RowPaintOp::Text && op.nClipLeft > 0)
                runs.emplace_back(op.strText, op.nFore);
        return runs;
    };
    // The row of a line as the screen shows it: its pixels, and whether its marker cell holds red.
    const int nHeight = pView->Model().GetLineHeight();
    auto Row = [&](const wxImage& image, int nLine, int x0, int x1) {
        std::vector<uint32_t> pixels;
        const int y0 = (nLine - pView->Model().GetTopLine()) * nHeight;
        for (int y = y0; y < y0 + nHeight; ++y)
            for (int x = x0; x < x1 && x < image.GetWidth(); ++x)
                pixels.push_back(uint32_t(image.GetRed(x, y)) << 16 | uint32_t(image.GetGreen(x, y)) << 8 |
                                 image.GetBlue(x, y));
        return pixels;
    };
    auto HasRed = [](const std::vector<uint32_t>& pixels) {
        return std::any_of(pixels.begin(), pixels.end(), [](uint32_t n) {
            return (n >> 16) > 150 && ((n >> 8) & 0xFF) < 60 && (n & 0xFF) < 60;
        });
    };
    const int nMarkerLeft = pView->Model().GetMarginWidth() + pView->Model().GetTextGap();
    const int nTextLeft = pView->Model().GetTextLeft();
    const int nRight = nTextLeft + 30 * pView->Model().GetCharWidth();
    auto Shown = [&](const std::string& strName) {
        wxImage image;
        image.LoadFile(wxString::FromUTF8(app.ScreenAsShown(strName, pView)), wxBITMAP_TYPE_PNG);
        return image;
    };
    app.Pump();
    app.Screenshot("after_open");
    const wxImage open = Shown("after_open_view");
    ASSERT_TRUE(open.IsOk());
    const uint32_t nOpenMarkers = pText->GetLineMarkers(3);
    const auto openColours = Colours(3);
    const auto openText = Row(open, 3, nTextLeft + 2, nRight);
    EXPECT_TRUE(HasRed(Row(open, 3, nMarkerLeft - 8, nTextLeft))) << "Open and Compile marks line 4";

    app.Modal().Clear();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    const wxImage f7 = Shown("after_f7_view");
    EXPECT_EQ(nOpenMarkers, pText->GetLineMarkers(3));
    EXPECT_EQ(openColours, Colours(3));
    EXPECT_TRUE(HasRed(Row(f7, 3, nMarkerLeft - 8, nTextLeft))) << "F7 shows the mark at once";
    EXPECT_EQ(openText, Row(f7, 3, nTextLeft + 2, nRight)) << "and the line's colours";
    app.Screenshot("after_f7");

    // A double-click on the message: the caret goes to line 4, and the screen shows it there only
    // (a caret is a column of the line's full height in the caret's black).
    CSourceReferencesPane* pErrors = GetErrorListPane();
    ASSERT_NE(nullptr, pErrors);
    CTextView* pList = pErrors->GetListView();
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.m_x = pList->Model().GetTextLeft() + 20;
        click.m_y = pList->Model().GetLineHeight() / 2;
        click.m_leftDown = type != wxEVT_LEFT_UP;
        click.SetEventObject(pList);
        pList->GetEventHandler()->ProcessEvent(click);
    }
    app.Pump();
    EXPECT_EQ(3, pView->Model().GetCaret().nLine);
    auto CaretRows = [&](const wxImage& image) {
        std::vector<int> rows;
        for (int nRow = 0; nRow < 8; ++nRow)
            for (int x = nTextLeft - 2; x < nRight; ++x) {
                bool bColumn = true;
                for (int y = nRow * nHeight; y < (nRow + 1) * nHeight && bColumn; ++y)
                    bColumn = image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
                if (bColumn) {
                    rows.push_back(nRow);
                    break;
                }
            }
        return rows;
    };
    const wxImage clicked = Shown("after_double_click_view");
    const std::vector<int> carets = CaretRows(clicked);
    EXPECT_LE(carets.size(), 1u);
    EXPECT_TRUE(carets.empty() || carets[0] == 3) << carets[0];

    // The line mended and compiled again: line 4 keeps its colours, without the mark.
    pView->Model().MoveCaretTo(TextPosition{pText->GetLineLength(2), 2});
    app.TypeText(";");
    ASSERT_EQ("  motor[motorA] = 100;", pText->GetLineString(2));
    app.Modal().Clear();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    const wxImage mended = Shown("after_mend_view");
    EXPECT_FALSE(HasRed(Row(mended, 3, nMarkerLeft - 8, nTextLeft)));
    EXPECT_EQ(openText, Row(mended, 3, nTextLeft + 2, nRight)) << "line 4 keeps its colours";
}

namespace {
// Answers every box as the script says, and runs the loop's posted calls while the close's
// question is up, as the question's own loop does.
class CQuestionLoop : public platform::IModalHook {
  public:
    explicit CQuestionLoop(int nAnswer) : m_nAnswer(nAnswer), m_pBefore(platform::SetModalHook(this)) {}
    ~CQuestionLoop() override { platform::SetModalHook(m_pBefore); }
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        texts.push_back(request.strText);
        platform::ModalAnswer answer;
        answer.nResult = IDOK;
        if (request.strText.rfind("Save changes", 0) == 0) {
            wxTheApp->ProcessPendingEvents();
            answer.nResult = m_nAnswer;
        }
        return answer;
    }
    std::vector<std::string> texts;

  private:
    int m_nAnswer;
    platform::IModalHook* m_pBefore;
};
} // namespace

// The frame closed after a failed compile, before its box came: the box waits while the close
// asks to save; Cancel keeps the frame and the box comes then, No closes it and the box never does.
TEST(Compile, TheFailureBoxWaitsForTheCloseQuestionAndComesOnlyWhenTheFrameStays) {
    for (const int nAnswer : {IDCANCEL, IDNO}) {
        CAppDriver app;
        ASSERT_NE(nullptr, StartAndOpenProgram(app, kProgramWithError));
        app.TypeText("// ");
        CQuestionLoop question(nAnswer);
        ASSERT_TRUE(theApp->RouteCommand(ID_COMPILE_PROGRAM)); // its box is posted for the loop
        app.Frame()->Close();
        app.Pump();
        std::vector<std::string> expected = {"Save changes to prog.c?"};
        if (nAnswer == IDCANCEL)
            expected.push_back(kCodeGenerationNotPerformed);
        std::vector<std::string> texts;
        for (const std::string& strText : question.texts)
            texts.push_back(UnwrappedMessage(strText));
        EXPECT_EQ(expected, texts) << "answer " << nAnswer;
        EXPECT_EQ(nAnswer == IDCANCEL, app.Frame() != nullptr) << "answer " << nAnswer;
        if (app.Frame())
            for (CShellDocument* pDocument : GetAllShellDocuments())
                pDocument->Modify(false);
    }
}
