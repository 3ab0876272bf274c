// The source view as a window under the virtual X server: keys go through the window's own key
// and character handlers, commands through its menu handler, and a screenshot of a coloured
// source with markers is saved into the test output folder.
#include "core/colour_scanner.h"
#include "core/settings.h"
#include "core/veltra_doc.h"
#include "editor/text_view_model.h"
#include "editor/wx/text_view.h"
#include "wx_test_app.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <filesystem>

namespace {

class TextViewWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartWx()) << "no display: run under xvfb-run";
        theSettings.TabStops = 2;
        theSettings.UseSpacesForTabs = 0;
        theSettings.SmartIndenting = 1;
        theSettings.SourceLineNumbersInMargin = 1;
        theSettings.FontName = "Courier New";
        theSettings.FontSize = 11;
        theSettings.normalText = -1;
        theSettings.Comments = int32_t(GetPaletteColor(26));
        theSettings.Numbers = int32_t(GetPaletteColor(22));
        theSettings.Operators = int32_t(GetPaletteColor(20));
        theSettings.Keywords = int32_t(GetPaletteColor(27));
        theSettings.Intrinsics = int32_t(GetPaletteColor(29));
        theSettings.Rreprocessor = int32_t(GetPaletteColor(29));
        theSettings.Assembly = int32_t(GetPaletteColor(34));
        RegisterColourScanner();
        document.ResetContents();
        pFrame = new wxFrame(nullptr, wxID_ANY, "Veltra editor", wxDefaultPosition, wxSize(720, 460));
        pView = CreateSourceTextView(pFrame, &document);
        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(pView, 1, wxEXPAND);
        pFrame->SetSizer(pSizer);
        pFrame->Show();
        pFrame->Layout();
        pView->SetFocus();
        Pump();
    }
    void TearDown() override {
        pFrame->Destroy();
        pFrame = nullptr;
        Pump();
    }
    void Pump() {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->ProcessPendingEvents();
            while (wxTheApp->Pending())
                wxTheApp->Dispatch();
            wxTheApp->ProcessIdle();
        }
        if (pFrame)
            pFrame->Update();
    }
    // A key as the window gets it: key down, then the character when nothing took the key.
    void Key(int nKeyCode, int nModifiers = 0, wxChar ch = 0) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = nKeyCode;
        down.m_uniChar = ch;
        down.m_shiftDown = (nModifiers & 1) != 0;
        down.m_controlDown = (nModifiers & 2) != 0;
        down.SetEventObject(pView);
        if (pView->GetEventHandler()->ProcessEvent(down) || ch == 0)
            return;
        wxKeyEvent chr(wxEVT_CHAR);
        chr.m_keyCode = ch;
        chr.m_uniChar = ch;
        chr.SetEventObject(pView);
        pView->GetEventHandler()->ProcessEvent(chr);
    }
    void Type(const std::string& strText) {
        for (char c : strText) {
            if (c == '\n')
                Key(WXK_RETURN);
            else
                Key(std::toupper((unsigned char)c), 0, wxChar(c));
        }
    }
    void Command(int nId) {
        wxCommandEvent event(wxEVT_MENU, nId);
        event.SetEventObject(pView);
        pView->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int n = 0; n < document.GetLineCount(); ++n)
            lines.push_back(document.GetLineString(n));
        return lines;
    }
    wxString PaneText(int nId) {
        wxUpdateUIEvent event(nId);
        event.SetEventObject(pView);
        pView->GetEventHandler()->ProcessEvent(event);
        return event.GetText();
    }

    CVeltraDoc document;
    wxFrame* pFrame = nullptr;
    CEditTextView* pView = nullptr;
};

TEST_F(TextViewWindowTest, TypingAProgramIndentsUntabifiesAndUndoes) {
    Type("task main()\n{\nx\n}");
    EXPECT_EQ((std::vector<std::string>{"task main()", "{", "\tx", "}"}), Lines());
    EXPECT_EQ("Ln 4, Col 2", PaneText(ID_PANE_LINE_COLUMN));
    Command(ID_UNTABIFY_FILE);
    EXPECT_EQ((std::vector<std::string>{"task main()", "{", "  x", "}"}), Lines());
    EXPECT_EQ("&Undo Untabify\tCtrl+Z", PaneText(ID_EDIT_UNDO));
    Key('Z', 2);
    EXPECT_EQ((std::vector<std::string>{"task main()", "{", "\tx", "}"}), Lines());

    // Bookmarks: Ctrl+F2 marks the caret line, F2 comes back to it from elsewhere.
    EXPECT_EQ("Ln 3, Col 1", PaneText(ID_PANE_LINE_COLUMN)); // Undo put the caret where it changed
    Key(WXK_F2, 2);
    EXPECT_EQ(markerBookmark, document.GetLineMarkers(2) & markerBookmark);
    Key(WXK_HOME, 2);
    EXPECT_EQ("Ln 1, Col 1", PaneText(ID_PANE_LINE_COLUMN));
    Key(WXK_F2);
    EXPECT_EQ(2, pView->Model().GetCaret().nLine);
    EXPECT_EQ("R/W", PaneText(ID_PANE_READ_ONLY));
    EXPECT_EQ(0, pView->GetBeepCount());
}

TEST_F(TextViewWindowTest, AColouredSourceWithMarkersPaints) {
    const char* pszProgram[] = {
        "#pragma config(Motor, motorA, left, tmotorNormal)",
        "// Drive forward until the touch sensor is pressed.",
        "task main()",
        "{",
        "\tint nSpeed = 75; /* percent */",
        "\twhile (SensorValue[S1] == 0)",
        "\t{",
        "\t\tmotor[motorA] = nSpeed;",
        "\t\twait1Msec(100);",
        "\t}",
        "\tstring s = \"done\";",
        "\tnSpeed = nSpeed +* 2;",
        "}",
    };
    document.DeleteContents();
    for (const char* psz : pszProgram)
        document.AddLine(g_posNone, 0, psz);
    document.UpdateViewsFromLine(0, hintTextChanged, nullptr);
    document.SetLineMarker(markerBookmark, 1, true, false);
    document.SetLineMarker(BreakpointSlotMarker(0), 7, true, false);
    document.SetLineMarker(0x80000000u, 7, true, false);
    document.SetLineMarker(BreakpointSlotMarker(1), 8, true, false);
    document.SetLineMarker(markerMessageError, 11, true, false);
    document.SetLineMarker(markerMessageWarning, 10, true, false);
    pView->Model().GoToPosition(TextPosition{1, 4});
    pView->Model().SetAnchor(TextPosition{1, 4});
    pView->Model().SetSelection(TextPosition{1, 4}, TextPosition{12, 4});
    pView->Refresh();
    Pump();

    wxBitmap shot = pView->RenderToBitmap();
    ASSERT_TRUE(shot.IsOk());
    std::filesystem::create_directories("screenshots");
    ASSERT_TRUE(shot.SaveFile("screenshots/editor_source_view.png", wxBITMAP_TYPE_PNG));
    // The window's own pixels agree with the rendering: the selection shows in the highlight colour.
    wxImage image = shot.ConvertToImage();
    int x = 0, y = 0;
    pView->Model().PositionToPoint(TextPosition{3, 4}, x, y);
    const uint32_t nSel = GetColourOfIndex(11);
    EXPECT_EQ(nSel & 0xFF, image.GetRed(x + 2, y + 1));
    EXPECT_EQ((nSel >> 8) & 0xFF, image.GetGreen(x + 2, y + 1));
    // The stopped execution line is drawn on yellow.
    pView->Model().PositionToPoint(TextPosition{0, 7}, x, y);
    EXPECT_EQ(255, image.GetRed(x + 200, y + 2));
    EXPECT_EQ(255, image.GetGreen(x + 200, y + 2));
    EXPECT_EQ(0, image.GetBlue(x + 200, y + 2));
}

// A UTF-8 text through the window: "é" typed is one character in one cell, a click on the cell
// after it lands on the next character, and Col counts characters; the document holds the bytes.
TEST_F(TextViewWindowTest, AUtf8CharacterTakesOneCell) {
    Key('A', 0, wxChar('a'));
    Key(0, 0, wxChar(0xE9));
    Type("b = 1;");
    EXPECT_EQ((std::vector<std::string>{"a\xC3\xA9"
                                        "b = 1;"}),
              Lines());
    EXPECT_EQ("Ln 1, Col 9", PaneText(ID_PANE_LINE_COLUMN));
    // A click just inside the third cell, as the mouse gives it.
    TextViewModel& model = pView->Model();
    const int cw = model.GetCharWidth();
    int x = 0, y = 0;
    model.PositionToPoint(TextPosition{0, 0}, x, y);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.m_x = x + 2 * cw + 1;
        click.m_y = y + model.GetLineHeight() / 2;
        click.m_leftDown = type == wxEVT_LEFT_DOWN;
        click.SetEventObject(pView);
        pView->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ((TextPosition{3, 0}), model.GetCaret()) << "on the 'b', after the two bytes of the 'é'";
    EXPECT_EQ("Ln 1, Col 3", PaneText(ID_PANE_LINE_COLUMN));
    pView->Refresh();
    Pump();

    wxBitmap shot = pView->RenderToBitmap();
    ASSERT_TRUE(shot.IsOk());
    std::filesystem::create_directories("screenshots");
    ASSERT_TRUE(shot.SaveFile("screenshots/editor_utf8_cells.png", wxBITMAP_TYPE_PNG));
    // Ink in every cell of "aéb = 1;" and none after it: no blank cell behind the "é".
    wxImage image = shot.ConvertToImage();
    const int xPaper = x + 30 * cw, yPaper = y + 1;
    auto Inked = [&](int nCell) {
        // The caret's two columns at the left of a cell are not the character's.
        for (int dx = 2; dx < cw; ++dx)
            for (int dy = 0; dy < model.GetLineHeight(); ++dy) {
                const int px = x + nCell * cw + dx, py = y + dy;
                if (image.GetRed(px, py) != image.GetRed(xPaper, yPaper) ||
                    image.GetGreen(px, py) != image.GetGreen(xPaper, yPaper) ||
                    image.GetBlue(px, py) != image.GetBlue(xPaper, yPaper))
                    return true;
            }
        return false;
    };
    // "a", "é", "b", " ", "=", " ", "1", ";", and the paper after it.
    const std::vector<bool> expected = {true, true, true, false, true, false, true, true, false};
    std::vector<bool> inked;
    for (int nCell = 0; nCell < 9; ++nCell)
        inked.push_back(Inked(nCell));
    EXPECT_EQ(expected, inked);
}

// Every character lies in its cell at every common size of the view font, whatever font the
// desktop gives the face (ctest runs this under each font set of tests/ui/fonts): a run of bars is
// one bar a cell, and a bar after runs of other colours (a word, brackets, a comment) is in its
// own cell. The rendering with code is saved for a look.
TEST_F(TextViewWindowTest, EveryCharacterIsDrawnInItsCell) {
    const std::string strBars(60, '|');
    const std::string strMixed = "| config (|!!*//| x = a+b; // done |";
    const char* pszCode[] = {"#pragma config(Motor, motorA, left, tmotorNormal)",
                             "task main()",
                             "{",
                             "  if (!!*//x",
                             "  motor[motorA] = 75; /* config ( */",
                             "  string s = \"done\";",
                             "}"};
    theSettings.SourceLineNumbersInMargin = 0;
    document.DeleteContents();
    document.AddLine(g_posNone, 0, strBars.c_str());
    document.AddLine(g_posNone, 0, strMixed.c_str());
    for (const char* psz : pszCode)
        document.AddLine(g_posNone, 0, psz);
    document.UpdateViewsFromLine(0, hintTextChanged, nullptr);
    TextViewModel& model = pView->Model();
    for (int nSize : {8, 9, 10, 11, 12, 14, 16}) {
        SCOPED_TRACE("font size " + std::to_string(nSize));
        theSettings.FontSize = nSize;
        pView->RecreateFont();
        Pump();
        const int cw = model.GetCharWidth(), nHeight = model.GetLineHeight();
        wxImage image = pView->RenderToBitmap().ConvertToImage();
        if (nSize == 10) { // into the font set's own folder when ctest names one
            const char* pszRoot = std::getenv("VELTRA_TEST_OUTPUT");
            const std::filesystem::path folder =
                std::filesystem::path(pszRoot ? pszRoot : ".") / "screenshots";
            std::filesystem::create_directories(folder);
            image.SaveFile((folder / "editor_cells.png").string(), wxBITMAP_TYPE_PNG);
        }
        // The ink of a row: for each pixel column, whether any pixel differs from the row's paper.
        auto InkColumns = [&](int nLine) {
            int x = 0, y = 0;
            model.PositionToPoint(TextPosition{0, nLine}, x, y);
            const int xPaper = image.GetWidth() - 4;
            std::vector<bool> ink(size_t(image.GetWidth()), false);
            for (int px = x; px < xPaper; ++px)
                for (int py = y; py < y + nHeight && !ink[size_t(px)]; ++py)
                    ink[size_t(px)] = image.GetRed(px, py) != image.GetRed(xPaper, py + 0) ||
                                      image.GetGreen(px, py) != image.GetGreen(xPaper, py) ||
                                      image.GetBlue(px, py) != image.GetBlue(xPaper, py);
            return std::pair(x, ink);
        };
        // The bars of the line (at the columns given), each one an inked stretch inside its cell
        // with no ink in the blank pixels around it.
        auto ExpectBarsInCells = [&](int nLine, const std::vector<int>& columns) {
            const auto [x, ink] = InkColumns(nLine);
            for (int nColumn : columns) {
                const int nLeft = x + nColumn * cw, nRight = nLeft + cw; // the cell: [left, right)
                if (nRight >= image.GetWidth() - 4)
                    break; // past the window's right edge at this size
                int nFirst = -1, nLast = -1;
                for (int px = nLeft; px < nRight; ++px)
                    if (ink[size_t(px)]) {
                        nFirst = nFirst < 0 ? px : nFirst;
                        nLast = px;
                    }
                EXPECT_GE(nFirst, 0) << "line " << nLine << ": no ink in the cell of column " << nColumn;
                // A bar is thin and centred: ink at both edges of its cell is a neighbour's or its own
                // spilling over.
                EXPECT_FALSE(ink[size_t(nLeft)] && ink[size_t(nRight - 1)])
                    << "line " << nLine << " column " << nColumn << ": ink across the whole cell";
                if (nFirst >= 0) {
                    EXPECT_LE(std::abs((nFirst + nLast) / 2 - (nLeft + nRight) / 2), cw / 4 + 1)
                        << "line " << nLine << " column " << nColumn << ": the bar is off its cell's middle ("
                        << nFirst << ".." << nLast << " in " << nLeft << ".." << nRight - 1 << ")";
                }
            }
        };
        // A blank's cell shows no ink: nothing of a neighbour drifted into it, and nothing of what
        // the row showed before was left uncovered.
        auto ExpectBlanksBlank = [&](int nLine, const std::string& strLine) {
            const auto [x, ink] = InkColumns(nLine);
            for (int nColumn = 0; nColumn < int(strLine.size()); ++nColumn) {
                if (x + (nColumn + 1) * cw >= image.GetWidth() - 4)
                    break;
                if (strLine[size_t(nColumn)] != ' ')
                    continue;
                // The outermost pixel of each side may take a neighbour's smoothing.
                for (int px = x + nColumn * cw + 1; px < x + (nColumn + 1) * cw - 1; ++px)
                    if (ink[size_t(px)]) {
                        ADD_FAILURE() << "line " << nLine << ": ink in the blank cell of column " << nColumn
                                      << " at x " << px << ": " << strLine;
                        break;
                    }
            }
        };
        ExpectBlanksBlank(1, strMixed);
        for (int n = 0; n < int(std::size(pszCode)); ++n)
            ExpectBlanksBlank(n + 2, pszCode[n]);
        std::vector<int> columns;
        for (int i = 0; i < int(strBars.size()); ++i)
            columns.push_back(i);
        ExpectBarsInCells(0, columns);
        columns.clear();
        for (int i = 0; i < int(strMixed.size()); ++i)
            if (strMixed[size_t(i)] == '|')
                columns.push_back(i);
        ExpectBarsInCells(1, columns);
    }
}

TEST_F(TextViewWindowTest, ReadOnlyViewsBeepAndKeepTheirText) {
    document.bReadOnly = true;
    Type("abc");
    EXPECT_EQ((std::vector<std::string>{""}), Lines());
    EXPECT_EQ(3, pView->GetBeepCount());
    EXPECT_EQ("R/O", PaneText(ID_PANE_READ_ONLY));
}

} // namespace
