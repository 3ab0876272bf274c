// The program views' right-click menus on a compiled program in the IDE: the rows a click gives
// (go-to entries of the symbols under it, values, the members popup, the configuration block's
// menu), the go-to entries moving the caret, and breakpoints toggled in the assembly listing and
// the source view showing in both.
#include "app/command_ids.h"
#include "app/wx/debugger_context_menu.h"
#include "app/wx/info_windows.h"
#include "app/wx/main_frame.h"
#include "app/wx/shell_documents.h"
#include "app/wx/shell_views.h"
#include "app/wx/veltra_app.h"
#include "compiler/frontend/symbol_match_list.h"
#include "compiler/ir/instruction.h"
#include "core/text_document.h"
#include "debugger/breakpoints.h"
#include "debugger/debug_access.h"
#include "debugger/wx/program_debug_pane.h"
#include "editor/text_view_model.h"
#include "editor/wx/text_view.h"
#include "robot_tools/comm_window.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace {

const char kContextMenuProgram[] = "#define LIMIT 5\r\n"                          // 0
                                   "typedef struct { int x; int y; } TPoint;\r\n" // 1
                                   "TPoint pt;\r\n"                               // 2
                                   "int nCount;\r\n"                              // 3
                                   "task main()\r\n"                              // 4
                                   "{\r\n"                                        // 5
                                   "  pt.x = LIMIT;\r\n"                          // 6
                                   "  nCount = pt.x + pt.y;\r\n"                  // 7
                                   "  nCount = nCount + 1;\r\n"                   // 8
                                   "}\r\n";                                       // 9

CTextView* TextViewOf(CVeltraView* pView) {
    return pView ? dynamic_cast<CTextView*>(pView->GetContentWindow()) : nullptr;
}

CVeltraView* ActiveView(CAppDriver& app) {
    CChildFrame* pChild = app.Frame() ? app.Frame()->GetActiveChild() : nullptr;
    return pChild ? dynamic_cast<CVeltraView*>(pChild->GetView()) : nullptr;
}

// A right-click on the character at the column (or, with nColumn -1, in the line-number margin).
CTextViewPoint ClickAt(CVeltraView& view, int nLine, int nColumn) {
    CTextView* pText = TextViewOf(&view);
    int x = 0, y = 0;
    pText->Model().PositionToPoint(TextPosition{std::max(nColumn, 0), nLine}, x, y);
    if (nColumn < 0)
        x = 2;
    return ClickOfPoint(view, pText->ClientToScreen(wxPoint(x + 1, y + 2)));
}

// The rows as a person reads them: "-" separators, "name{a|b}" popups, " (off)" for greyed ones.
std::string RowText(const CContextMenuItem& item) {
    if (item.IsSeparator())
        return "-";
    std::string strText = item.strText;
    if (!item.popup.empty()) {
        strText += "{";
        for (size_t i = 0; i < item.popup.size(); ++i)
            strText += (i ? "|" : "") + RowText(item.popup[i]);
        strText += "}";
    }
    return item.bEnabled ? strText : strText + " (off)";
}

std::vector<std::string> ContextMenuRows(const std::vector<CContextMenuItem>& menu) {
    std::vector<std::string> rows;
    for (const CContextMenuItem& item : menu)
        rows.push_back(RowText(item));
    return rows;
}

class ContextMenuUi : public ::testing::Test {
  protected:
    void SetUp() override {
        app.SetSetting("Settings", "PlatformType", 0);
        app.SetSetting("Compiler", "IncludeSystemDefinitions", 0);
        app.SetSetting("Communications", "FirstCommunication", 0);
    }

    void OpenAndCompile(const char* pszProgram) {
        ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
        ASSERT_TRUE(app.Command(33044)); // the "Debug" set-up: every line keeps its own code
        pDocument = theApp->OpenDocumentFile(app.WriteFile("points.c", pszProgram));
        ASSERT_NE(nullptr, pDocument);
        app.Pump();
        ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
        app.Pump();
        app.Modal().Clear();
        pSource = GetFirstVeltraView(pDocument);
        ASSERT_NE(nullptr, pSource);
    }

    // The menu a click gives, as rows; symbols keeps the symbols its go-to entries name.
    std::vector<std::string> MenuAt(CVeltraView& view, int nLine, int nColumn) {
        if (!BuildProgramViewContextMenu(view, ClickAt(view, nLine, nColumn), query, symbols, dotted))
            return {"(no menu)"};
        return ContextMenuRows(BuildContextMenu(query));
    }

    CAppDriver app;
    CShellDocument* pDocument = nullptr;
    CVeltraView* pSource = nullptr;
    CContextMenuQuery query;
    CSymbolMatchList symbols, dotted;
};

TEST_F(ContextMenuUi, GoToEntriesOfTheSymbolUnderTheClickMoveTheCaret) {
    OpenAndCompile(kContextMenuProgram);
    CTextView* pText = TextViewOf(pSource);
    ASSERT_NE(nullptr, pText);
    const struct {
        int nLine, nColumn;
        const char* pszEntry; // the go-to entry the click offers ("" none)
        int nId;              // its command
        int nCaretLine;       // where choosing it puts the caret
    } kRows[] = {
        {6, 3, "Go to definition/declaration", 33530, 2},  // "pt" in "  pt.x = LIMIT;"
        {6, 11, "Go to '#define' definition", 33530, 0},   // "LIMIT"
        {8, 4, "Go to definition/declaration", 33530, 3},  // "nCount"
        {7, 14, "Go to definition/declaration", 33530, 1}, // the member "x"
        {2, 8, "", 0, -1}, // "pt" where it is declared: no entry to go to itself
    };
    for (const auto& row : kRows) {
        std::vector<std::string> rows = MenuAt(*pSource, row.nLine, row.nColumn);
        const bool bOffered = std::find(rows.begin(), rows.end(), row.pszEntry) != rows.end();
        if (!*row.pszEntry) {
            for (const std::string& strRow : rows)
                EXPECT_EQ(std::string::npos, strRow.find("Go to d")) << strRow;
            continue;
        }
        ASSERT_TRUE(bOffered) << row.nLine << ":" << row.nColumn << " " << ::testing::PrintToString(rows);
        // Away from the target line first, then the entry.
        pText->Model().MoveCaretTo(TextPosition{0, 9});
        EXPECT_TRUE(RunProgramViewMenuCommand(*pSource, row.nId, row.nLine, query, symbols));
        app.Pump();
        EXPECT_EQ(row.nCaretLine, pText->Model().GetCaret().nLine)
            << row.pszEntry << " from line " << row.nLine;
        EXPECT_EQ(pSource, ActiveView(app));
    }

    // The text menu of a source line: the document's own "Go to Source File" is not offered.
    const std::vector<std::string> rows = MenuAt(*pSource, 8, 4);
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ("Open '#include' file (off)", rows[0]);
    EXPECT_EQ("Go to definition/declaration", rows[4]);
    EXPECT_EQ((std::vector<std::string>{"-", "Go to Disassembly", "-", "Go to Listing"}),
              std::vector<std::string>(rows.begin() + 5, rows.end()));
    // In the line-number margin: the margin menu, no identifier taken.
    EXPECT_EQ(
        (std::vector<std::string>{"Open '#include' file (off)", "Insert Breakpoint", "Remove all breakpoints",
                                  "Toggle bookmark", "Go to Disassembly", "-", "Go to Listing"}),
        MenuAt(*pSource, 2, -1));
    EXPECT_EQ((std::vector<std::string>{"(no menu)"}), MenuAt(*pSource, 40, 1)) << "below the last line";
    ASSERT_TRUE(app.Close());
}

TEST_F(ContextMenuUi, MembersOfTheStructBeforeADotOrOfTheSelectedWord) {
    OpenAndCompile(kContextMenuProgram);
    CTextView* pText = TextViewOf(pSource);
    // Just after "pt." the text menu offers TPoint's members; choosing one pastes it at the caret.
    std::vector<std::string> rows = MenuAt(*pSource, 7, 14);
    ASSERT_GE(rows.size(), 7u) << ::testing::PrintToString(rows);
    EXPECT_EQ("TPoint{x|y}", rows[6]) << ::testing::PrintToString(rows);
    pText->Model().MoveCaretTo(TextPosition{2, 9});
    EXPECT_TRUE(RunProgramViewMenuCommand(*pSource, ID_MENU_MEMBER_FIRST + 1, 7, query, symbols));
    app.Pump();
    EXPECT_EQ("}y", pDocument->GetTextDocument()->GetLineString(9).substr(0, 2));

    // "pt" selected: the margin-side lookup of a single symbol offers its type's members too.
    pText->Model().SetSelection(TextPosition{2, 6}, TextPosition{4, 6});
    rows = MenuAt(*pSource, 6, 3);
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "TPoint{x|y}"))
        << ::testing::PrintToString(rows);
    ASSERT_TRUE(app.Close());
}

TEST_F(ContextMenuUi, BreakpointsOfTheAssemblyListingAndTheSourceViewShowInBoth) {
    OpenAndCompile(kContextMenuProgram);
    CDocumentWithText& source = *pDocument->GetTextDocument();
    ASSERT_TRUE(app.Command(kFirstInfoCommand + 0)); // the Disassembly window
    app.Pump();
    CVeltraView* pAssembly = ActiveView(app);
    ASSERT_NE(nullptr, pAssembly);
    ASSERT_EQ(1, pAssembly->GetViewKind());
    CDocumentWithText& listing = *pAssembly->GetTextDocument();
    CInstruction* pLine8 = FindBreakpointInstruction(CSourcePosition(0, 8), 0);
    CInstruction* pLine7 = FindBreakpointInstruction(CSourcePosition(0, 7), 0);
    ASSERT_TRUE(pLine8 && pLine7);
    const int nAsm8 = listing.FindLineByReference(pLine8->nSerial);
    const int nAsm7 = listing.FindLineByReference(pLine7->nSerial);
    ASSERT_GE(nAsm8, 0);
    ASSERT_GE(nAsm7, 0);

    // The assembly listing's margin menu at the instruction line offers the breakpoint.
    std::vector<std::string> rows = MenuAt(*pAssembly, nAsm8, -1);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ("Insert Breakpoint", rows[1]) << ::testing::PrintToString(rows);
    EXPECT_TRUE(RunProgramViewMenuCommand(*pAssembly, ID_MENU_TOGGLE_BREAKPOINT, nAsm8, query, symbols));
    EXPECT_NE(0u, listing.GetLineMarkers(nAsm8) & 0x3FFFC) << "the assembly line's marker";
    EXPECT_NE(0u, source.GetLineMarkers(8) & 0x3FFFC) << "the source view's margin shows it";
    EXPECT_EQ(BKPT_INSTRUCTION, GetMainBreakpointList()->GetEntry(0).nKind);

    // The other way: the source view's toggle command at line 7 marks its code in the listing.
    CTextView* pText = TextViewOf(pSource);
    ActivateViewFrame(pSource);
    app.Pump();
    pText->Model().GoToPosition(TextPosition{0, 7});
    ASSERT_TRUE(app.Command(32900));
    EXPECT_NE(0u, source.GetLineMarkers(7) & 0x3FFFC);
    EXPECT_NE(0u, listing.GetLineMarkers(nAsm7) & 0x3FFFC) << "the listing follows the source view";
    ActivateViewFrame(pAssembly);
    const std::string strShot =
        app.Screenshot("assembly_listing_breakpoints", nullptr, pAssembly->GetContentWindow());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    ActivateViewFrame(pSource);
    app.Pump();

    // Toggling the assembly line again takes the breakpoint out of both views.
    EXPECT_TRUE(RunProgramViewMenuCommand(*pAssembly, ID_MENU_TOGGLE_BREAKPOINT, nAsm8, query, symbols));
    EXPECT_EQ(0u, listing.GetLineMarkers(nAsm8) & 0x3FFFC);
    EXPECT_EQ(0u, source.GetLineMarkers(8) & 0x3FFFC);
    EXPECT_NE(0u, source.GetLineMarkers(7) & 0x3FFFC) << "the other one stays";
    EXPECT_TRUE(app.Modal().Texts().empty()) << app.Modal().Texts().front();

    // The go-to entries between the two: the source line of an assembly line, the assembly line
    // of a source line.
    EXPECT_TRUE(RunProgramViewMenuCommand(*pAssembly, ID_MENU_GO_TO_SOURCE, nAsm7, query, symbols));
    app.Pump();
    EXPECT_EQ(pSource, ActiveView(app));
    EXPECT_EQ(7, pText->Model().GetCaret().nLine);
    EXPECT_TRUE(RunProgramViewMenuCommand(*pSource, ID_MENU_GO_TO_DISASSEMBLY, 8, query, symbols));
    app.Pump();
    ASSERT_EQ(pAssembly, ActiveView(app));
    const int nListed8 = FindLineOfSourcePosition(&listing, CSourcePosition(0, 8));
    ASSERT_GE(nListed8, 0);
    EXPECT_EQ(nListed8, TextViewOf(pAssembly)->Model().GetCaret().nLine);
    EXPECT_TRUE(TextViewOf(pAssembly)->Model().HasSelection());

    // A recompile places the markers again from the list; a breakpoint whose line is gone goes,
    // with the message.
    CBreakpointList* pList = GetMainBreakpointList();
    pList->Set(5, BKPT_SOURCE_LINE, CSourcePosition(0, 400), 0);
    source.SetLineMarker(4u << 5, 3, true, false); // a stale marker: nothing stands there
    app.Modal().Clear();
    ActivateViewFrame(pSource);
    app.Pump();
    ASSERT_TRUE(app.Command(ID_COMPILE_PROGRAM));
    app.Pump();
    EXPECT_EQ(BKPT_FREE, pList->GetEntry(5).nKind);
    EXPECT_EQ(0u, source.GetLineMarkers(3) & 0x3FFFC);
    EXPECT_NE(0u, source.GetLineMarkers(7) & 0x3FFFC) << "line 7's stays";
    std::string strBoxes;
    for (const std::string& strText : app.Modal().Texts())
        strBoxes += strText + " ";
    std::replace(strBoxes.begin(), strBoxes.end(), '\n', ' '); // the box's text comes wrapped
    EXPECT_NE(std::string::npos, strBoxes.find("line no longer exists. Breakpoint deleted.")) << strBoxes;

    // A click in the source view's breakpoint column sets the line's breakpoint, a second click
    // takes it away; a click on the text does neither.
    auto click = [&](int nLine, bool bInGap) {
        TextViewModel& model = pText->Model();
        int x = 0, y = 0;
        model.PositionToPoint(TextPosition{0, nLine}, x, y);
        x = bInGap ? model.GetMarginWidth() + 2 : x + 2;
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.m_x = x;
            event.m_y = y + 2;
            event.SetEventObject(pText);
            pText->GetEventHandler()->ProcessEvent(event);
        }
        app.Pump();
    };
    const bool kClicks[] = {true, false, true};
    const bool kMarked[] = {true, true, false};
    for (size_t i = 0; i < std::size(kClicks); ++i) {
        click(6, kClicks[i]);
        EXPECT_EQ(kMarked[i], (source.GetLineMarkers(6) & 0x3FFFC) != 0) << "click " << i;
    }
    ASSERT_TRUE(app.Close());
}

TEST_F(ContextMenuUi, TheConfigurationBlockHasItsOwnMenuWhichRunsTheSetup) {
    const std::vector<CContextMenuItem> menu = LoadContextMenuResource(kConfigMenu);
    EXPECT_EQ((std::vector<std::string>{"Edit Motor and Sensor Configuration"}), ContextMenuRows(menu));
    EXPECT_EQ(32844, menu.front().nId);
    OpenAndCompile(
        "#pragma config(Sensor, S1,     touch,               sensorTouch)\r\n"
        "//*!!Code automatically generated by 'VELTRA' configuration wizard               !!*//\r\n"
        "\r\n"
        "task main()\r\n"
        "{\r\n"
        "  while (SensorValue[touch] == 0) {}\r\n"
        "}\r\n");
    const struct {
        int nLine;
        bool bInBlock;
    } kLines[] = {{0, true}, {1, true}, {3, false}, {5, false}};
    for (const auto& row : kLines)
        EXPECT_EQ(row.bInBlock, IsInConfigurationBlock(*pSource, row.nLine)) << row.nLine;

    // The entry opens the Motors and Sensors Setup (answered here by the scripted hook).
    std::vector<std::string> dialogs;
    app.Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
        dialogs.push_back(request.strDialogName.empty() ? request.strCaption : request.strDialogName);
        return IDCANCEL;
    });
    EXPECT_TRUE(RunConfigMenuCommand(ID_MENU_EDIT_CONFIGURATION));
    EXPECT_FALSE(RunConfigMenuCommand(wxID_NONE));
    app.Modal().SetDialogHandler(nullptr);
    EXPECT_EQ(1u, dialogs.size()) << ::testing::PrintToString(dialogs);

    // The popup the resource makes: its ids, texts and separator.
    wxMenu* pMenu = LoadPopupMenu(kMarginMenu);
    ASSERT_NE(nullptr, pMenu);
    EXPECT_EQ(13u, pMenu->GetMenuItemCount());
    EXPECT_EQ("Go to Declaration of 'X'", pMenu->FindItem(ToItemId(33500))->GetItemLabelText().utf8_string());
    EXPECT_TRUE(pMenu->FindItemByPosition(10)->IsSeparator());
    delete pMenu;
    ASSERT_TRUE(app.Close());
}

// Pops the menu up over the view and, once it has been on screen a moment, saves what the
// screen shows of the frame and closes the menu again (GTK's own call: wx has none).
std::string ScreenshotOfPopup(CAppDriver& app, wxWindow* pOver, wxMenu* pMenu, const wxPoint& point,
                              const std::string& strName) {
    const std::string strPath = CAppDriver::OutputFolder() + "/" + strName + ".png";
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxRect rect = app.Frame()->GetScreenRect();
        wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
        {
            wxMemoryDC memory(bitmap);
            wxScreenDC screen;
            memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
        }
        bitmap.SaveFile(wxString::FromUTF8(strPath), wxBITMAP_TYPE_PNG);
        using Popdown = void (*)(void*);
        if (auto pfnPopdown = reinterpret_cast<Popdown>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown")))
            pfnPopdown(pMenu->m_menu);
    });
    timer.StartOnce(800);
    const int nChosen = TrackProgramViewMenu(*pOver, *pMenu, point);
    timer.Stop();
    EXPECT_EQ(wxID_NONE, nChosen) << "closed without a choice";
    return strPath;
}

TEST_F(ContextMenuUi, WhileDebuggingTheMenuShowsValuesAndTheDebuggerKeysPressItsButtons) {
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    OpenAndCompile(kContextMenuProgram);
    ASSERT_TRUE(CloseCommWindow(false));
    auto* pWindow = new CProgramDebugWindow();
    ASSERT_TRUE(pWindow->CreateAndShow());
    app.Pump();

    // "pt" selected and right-clicked: its value from the debugger and its type's members.
    ActivateViewFrame(pSource);
    app.Pump();
    CTextView* pText = TextViewOf(pSource);
    pText->Model().SetSelection(TextPosition{2, 6}, TextPosition{4, 6});
    const std::vector<std::string> rows = MenuAt(*pSource, 6, 3);
    std::string strValue;
    for (const std::string& strRow : rows)
        if (strRow.rfind("'pt' = ", 0) == 0)
            strValue = strRow;
    EXPECT_FALSE(strValue.empty()) << ::testing::PrintToString(rows);
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "TPoint{x|y}"))
        << ::testing::PrintToString(rows);
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), "Go to definition/declaration"));
    // The menu itself on screen, its rows kept beside the picture.
    const std::vector<CContextMenuItem> menu = BuildContextMenu(query);
    std::string strRows;
    for (const std::string& strRow : rows)
        strRows += strRow + "\n";
    app.WriteFile("context_menu_rows.txt", strRows);
    wxMenu* pMenu = CreatePopupMenu(menu);
    int x = 0, y = 0;
    pText->Model().PositionToPoint(TextPosition{3, 6}, x, y);
    const std::string strShot =
        ScreenshotOfPopup(app, pText, pMenu, wxPoint(x, y + 8), "context_menu_struct_variable");
    delete pMenu;
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // The debugger's keys: F5 presses Start, F10 Step, F11 Suspend, while the window has the focus.
    CWxProgramDebugPaneWindow* pPane = pWindow->GetPane();
    ASSERT_NE(nullptr, pPane);
    const wxAcceleratorTable* pKeys = pPane->GetAcceleratorTable();
    ASSERT_TRUE(pKeys && pKeys->IsOk());
    const struct {
        int nKey, nModifiers, nButton;
    } kKeys[] = {
        {WXK_F5, 0, IDC_DEBUG_START},
        {WXK_F10, 0, IDC_DEBUG_STEP},
        {WXK_F11, 0, IDC_DEBUG_SUSPEND},
        {WXK_F12, 0, IDC_DEBUG_ONCE},
        {WXK_F12, wxMOD_CONTROL, IDC_DEBUG_CONTINUOUS},
    };
    for (const auto& key : kKeys) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key.nKey;
        event.SetControlDown(key.nModifiers == wxMOD_CONTROL);
        EXPECT_EQ(key.nButton, pKeys->GetCommand(event)) << key.nKey;
    }
    // F10's command reaches the window as its Step button: step into is latched.
    wxKeyEvent f10(wxEVT_KEY_DOWN);
    f10.m_keyCode = WXK_F10;
    wxCommandEvent step(wxEVT_MENU, pKeys->GetCommand(f10));
    step.SetEventObject(pPane);
    pWindow->nPendingCommand = 0;
    pPane->GetEventHandler()->ProcessEvent(step);
    EXPECT_EQ(4, pWindow->nPendingCommand);
    CloseCommWindow(true);
    app.Pump();
    ASSERT_TRUE(app.Close());
}

} // namespace
