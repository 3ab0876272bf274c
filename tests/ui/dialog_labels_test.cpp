// Every dialog the menus open, on a large and on a small screen: each label, check box, radio
// button and button it shows is at least as wide and as tall as its text, and lies inside the
// window that holds it, no control sits on the frame of its group, the text boxes of labelled
// rows one above another line up, and the window with its frame lies inside the screen. Each dialog (each
// page of a sheet or wizard) is saved as a screenshot.
#include "app/command_ids.h"
#include "app/dialogs/wx/wizard_dialog.h"
#include "app/wx/about_dialog.h"
#include "app/wx/main_frame.h"
#include "app/wx/veltra_app.h"
#include "robot_tools/comm_window.h"
#include "sim/rcx_sim.h"
#include "ui/shell_test_start.h"
#include "ui/support/app_driver.h"
#include "ui/support/own_display.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/tokenzr.h>

#include <dlfcn.h>
#include <set>
#include <string>
#include <vector>

namespace {

struct Screen {
    int nWidth, nHeight;
};

// The size the text needs in the control's font: its widest line, and a line's height per line.
wxSize TextExtent(wxWindow* pControl, const wxString& strText) {
    wxClientDC dc(pControl);
    dc.SetFont(pControl->GetFont());
    int nWidth = 0, nLines = 0, nLineHeight = 0;
    wxStringTokenizer lines(strText, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        wxSize line = dc.GetTextExtent(lines.GetNextToken());
        nWidth = std::max(nWidth, line.GetWidth());
        nLineHeight = std::max(nLineHeight, line.GetHeight());
        ++nLines;
    }
    return wxSize(nWidth, nLines * nLineHeight);
}

// The window's size on the screen with the frame a window manager draws around it. wx counts the
// frame in only once it has learnt the frame's size; the window manager's own frame sizes (read
// through the toolkit: the frame's rectangle less the window's, at one moment) are added to the
// client size wx gives the window. The toolkit's calls are looked up in the process, whose wx
// loaded them.
wxSize FramedSize(wxWindow* pWindow) {
    struct Rectangle {
        int x, y, width, height;
    };
    using WidgetWindow = void* (*)(void*);
    using FrameExtents = void (*)(void*, Rectangle*);
    using Length = int (*)(void*);
    static auto pfnWindow = reinterpret_cast<WidgetWindow>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static auto pfnFrame =
        reinterpret_cast<FrameExtents>(::dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
    static auto pfnWidth = reinterpret_cast<Length>(::dlsym(RTLD_DEFAULT, "gdk_window_get_width"));
    static auto pfnHeight = reinterpret_cast<Length>(::dlsym(RTLD_DEFAULT, "gdk_window_get_height"));
    wxSize size = pWindow->GetSize();
    void* pGdkWindow =
        pfnWindow && pfnFrame && pfnWidth && pfnHeight ? pfnWindow(pWindow->GetHandle()) : nullptr;
    if (!pGdkWindow)
        return size;
    Rectangle frame{};
    pfnFrame(pGdkWindow, &frame);
    const int nFrameWidth = frame.width - pfnWidth(pGdkWindow);
    const int nFrameHeight = frame.height - pfnHeight(pGdkWindow);
    if (nFrameWidth >= 0 && nFrameHeight >= 0)
        size.IncTo(pWindow->GetClientSize() + wxSize(nFrameWidth, nFrameHeight));
    return size;
}

// A control's label as shown, and the room beside the text its kind takes (indicator, padding).
bool LabelOf(wxWindow* pWindow, wxString& strText, int& nExtra) {
    nExtra = 0;
    if (auto* pText = dynamic_cast<wxStaticText*>(pWindow)) {
        // An ellipsized text is made to fit whatever room it gets.
        if (pText->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END))
            return false;
        strText = pText->GetLabelText();
    } else if (dynamic_cast<wxCheckBox*>(pWindow) || dynamic_cast<wxRadioButton*>(pWindow)) {
        strText = wxControl::RemoveMnemonics(pWindow->GetLabel());
        nExtra = 16;
    } else if (dynamic_cast<wxButton*>(pWindow) || dynamic_cast<wxToggleButton*>(pWindow)) {
        strText = wxControl::RemoveMnemonics(pWindow->GetLabel());
        nExtra = 8;
    } else {
        return false;
    }
    return !strText.empty();
}

// The controls of a group that touch its frame: each keeps a little room inside the group's
// inside (within the frame's lines, below its caption), where the toolkit places its children.
void FindOnFrame(wxStaticBox* pBox, const std::string& strWhere, std::vector<std::string>& clipped) {
    constexpr int kRoom = 2;
    const wxSize inside = pBox->GetClientSize();
    const wxRect room(kRoom, kRoom, inside.GetWidth() - 2 * kRoom, inside.GetHeight() - 2 * kRoom);
    for (wxWindow* pChild : pBox->GetChildren()) {
        const wxRect rect = pChild->GetRect();
        if (pChild->IsShown() && !room.Contains(rect))
            clipped.push_back(
                strWhere + ": \"" + wxControl::RemoveMnemonics(pChild->GetLabel()).utf8_string() +
                "\" sits on the frame of \"" + pBox->GetLabelText().utf8_string() + "\" (" +
                std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) +
                "x" + std::to_string(rect.height) + " in " + std::to_string(inside.GetWidth()) + "x" +
                std::to_string(inside.GetHeight()) + ")");
    }
}

// The labels of the window that are cut: narrower or lower than their text, or reaching past the
// window that holds them; and the controls that sit on the frame of their group.
void FindClipped(wxWindow* pWindow, const std::string& strWhere, std::vector<std::string>& clipped) {
    for (wxWindow* pChild : pWindow->GetChildren()) {
        if (!pChild->IsShown() || pChild->IsTopLevel())
            continue;
        if (auto* pBox = dynamic_cast<wxStaticBox*>(pChild))
            FindOnFrame(pBox, strWhere, clipped);
        wxString strText;
        int nExtra = 0;
        if (LabelOf(pChild, strText, nExtra)) {
            const wxSize need = TextExtent(pChild, strText);
            const wxSize size = pChild->GetSize();
            const wxRect rect = pChild->GetRect();
            const wxSize room = pWindow->GetClientSize();
            const bool bScrolled = dynamic_cast<wxScrolledWindow*>(pWindow) != nullptr;
            std::string strFault;
            if (size.GetWidth() < need.GetWidth() + nExtra)
                strFault = "width " + std::to_string(size.GetWidth()) + " < " +
                           std::to_string(need.GetWidth() + nExtra);
            else if (size.GetHeight() < need.GetHeight())
                strFault =
                    "height " + std::to_string(size.GetHeight()) + " < " + std::to_string(need.GetHeight());
            else if (!bScrolled &&
                     (rect.GetRight() >= room.GetWidth() || rect.GetBottom() >= room.GetHeight()))
                strFault = "reaches past its window (" + std::to_string(rect.GetRight()) + "," +
                           std::to_string(rect.GetBottom()) + " in " + std::to_string(room.GetWidth()) + "x" +
                           std::to_string(room.GetHeight()) + ")";
            if (!strFault.empty())
                clipped.push_back(strWhere + ": \"" + strText.utf8_string() + "\" " + strFault);
        }
        FindClipped(pChild, strWhere, clipped);
    }
}

// The text boxes of labelled rows stacked in one column ("Find what:" over "Replace with:") that
// do not line up: each starts and ends where the others do.
void FindUnaligned(wxWindow* pWindow, const std::string& strWhere, std::vector<std::string>& clipped) {
    std::vector<wxWindow*> boxes;
    wxWindow* pLabel = nullptr;
    for (wxWindow* pChild : pWindow->GetChildren()) {
        if (!pChild->IsShown() || pChild->IsTopLevel())
            continue;
        auto* pText = dynamic_cast<wxStaticText*>(pChild);
        const bool bBox = dynamic_cast<wxComboBox*>(pChild) || dynamic_cast<wxTextCtrl*>(pChild);
        if (bBox && pLabel && pLabel->GetLabel().EndsWith(":") &&
            pLabel->GetRect().GetRight() < pChild->GetRect().x &&
            pLabel->GetRect().Intersects(
                wxRect(pLabel->GetRect().x, pChild->GetRect().y, 1, pChild->GetSize().y)))
            boxes.push_back(pChild);
        pLabel = pText;
        FindUnaligned(pChild, strWhere, clipped);
    }
    for (size_t i = 1; i < boxes.size(); ++i) {
        const wxRect a = boxes[0]->GetRect(), b = boxes[i]->GetRect();
        const bool bColumn = a.x < b.GetRight() && b.x < a.GetRight();
        if (bColumn && (a.x != b.x || a.GetRight() != b.GetRight()))
            clipped.push_back(strWhere + ": the text boxes of the rows do not line up (" +
                              std::to_string(a.x) + ".." + std::to_string(a.GetRight()) + " and " +
                              std::to_string(b.x) + ".." + std::to_string(b.GetRight()) + ")");
    }
}

class DialogLabels : public ::testing::TestWithParam<Screen> {
  protected:
    // Shows the window, checks it and saves its picture.
    void Inspect(wxWindow* pWindow, const std::string& strName) {
        pWindow->Show();
        pApp->Pump();
        pWindow->Layout();
        pApp->Pump();
        FindClipped(pWindow, strName, clipped);
        FindUnaligned(pWindow, strName, clipped);
        const int nDisplay = wxDisplay::GetFromWindow(pWindow);
        const wxRect area = wxDisplay(nDisplay == wxNOT_FOUND ? 0u : unsigned(nDisplay)).GetClientArea();
        // With its frame the window fits the screen; where it stands a window manager settles after
        // the window shows (it keeps windows on the screen), a bare screen at once.
        const wxSize framed = FramedSize(pWindow);
        const wxRect rect = pWindow->GetScreenRect();
        if (framed.GetWidth() > area.GetWidth() || framed.GetHeight() > area.GetHeight() ||
            (!veltra_test::UnderWindowManager() && !area.Contains(rect)))
            clipped.push_back(strName + ": the window runs off the screen (" + std::to_string(rect.x) + "," +
                              std::to_string(rect.y) + " " + std::to_string(framed.GetWidth()) + "x" +
                              std::to_string(framed.GetHeight()) + ")");
        pApp->Screenshot(strName, pWindow);
        seen.insert(strName);
    }
    // A sheet page by page, a wizard page by page, any other dialog as it is.
    void InspectDialog(wxDialog* pDialog, const std::string& strName) {
        // Under a window manager a dialog of a kind (its frame's parts) shown before knows the size
        // of its frame before it shows: it is placed and laid out with room for it.
        const long nKind = pDialog->GetWindowStyleFlag() & (wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU |
                                                            wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX);
        if (veltra_test::UnderWindowManager() && framedKinds.count(nKind)) {
            EXPECT_NE(pDialog->GetSize(), pDialog->GetClientSize())
                << strName << " does not know its frame before it shows";
        }
        if (auto* pWizard = dynamic_cast<ConfigWizardSheet*>(pDialog)) {
            for (int nPage = 0; nPage < 8; ++nPage) {
                pWizard->ShowPageIndex(nPage);
                Inspect(pWizard, strName + "_page" + std::to_string(nPage));
            }
        } else if (auto* pSheet = dynamic_cast<wxPropertySheetDialog*>(pDialog)) {
            wxBookCtrlBase* pBook = pSheet->GetBookCtrl();
            for (size_t nPage = 0; pBook && nPage < pBook->GetPageCount(); ++nPage) {
                pBook->SetSelection(nPage);
                Inspect(pSheet, strName + "_" + pBook->GetPageText(nPage).utf8_string());
            }
        } else {
            Inspect(pDialog, strName);
        }
        // The kind counts as seen once the toolkit has learnt its frame while the dialog showed: on
        // a loaded machine the window manager's report can come after the dialog closed.
        if (pDialog->GetSize() != pDialog->GetClientSize())
            framedKinds.insert(nKind);
        pDialog->Hide();
    }
    // The modal dialog a command opens, through the scripted hook; cancelled afterwards.
    void OpenModal(int nCommand, const std::string& strName) {
        bool bSeen = false;
        pApp->Modal().SetDialogHandler([&](const platform::ModalRequest& request) {
            wxDialog* pDialog = CAppDriver::FindOpenDialog(request.strDialogName);
            if (!pDialog)
                for (wxWindow* pWindow : wxTopLevelWindows)
                    if (auto* p = dynamic_cast<wxDialog*>(pWindow); p && !p->IsBeingDeleted())
                        pDialog = p; // the newest one
            if (pDialog && !bSeen) {
                bSeen = true;
                InspectDialog(pDialog, strName);
            }
            return IDCANCEL;
        });
        EXPECT_TRUE(pApp->Command(nCommand)) << strName;
        pApp->Modal().SetDialogHandler(nullptr);
        EXPECT_TRUE(bSeen) << strName << " opened no dialog";
    }
    // A robot tools window: open while it tries its link, then closed.
    void OpenRobotWindow(int nCommand, const std::string& strName) {
        std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        EXPECT_TRUE(pApp->Command(nCommand)) << strName;
        wxWindow* pOpened = nullptr;
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (!before.count(pWindow) && pWindow->IsShown() && !pWindow->IsBeingDeleted())
                pOpened = pWindow;
        EXPECT_NE(nullptr, pOpened) << strName << " opened no window";
        if (pOpened)
            Inspect(pOpened, strName);
        CloseCommWindow(true);
        pApp->Pump();
    }

    CAppDriver* pApp = nullptr;
    std::vector<std::string> clipped;
    std::set<std::string> seen;
    std::set<long> framedKinds;
};

TEST_P(DialogLabels, NoLabelIsCutInAnyDialogTheMenusOpen) {
    const Screen screen = GetParam();
    CAppDriver::SetScreenSize(screen.nWidth, screen.nHeight);
    sim::CSimulatedRcx robot;
    ASSERT_FALSE(robot.GetPortPath().empty());
    CAppDriver app;
    pApp = &app;
    app.SetSetting("Communications", "FirstCommunication", 0);
    app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
    StartOnPlatform(app, 15, 0xd, 2); // NXT + TETRIX at the Super User level: every item shows
    app.Frame()->SetSize(screen.nWidth, screen.nHeight);
    const std::string strProgram = app.WriteFile("prog.c", "task main()\n{\n}\n");
    ASSERT_NE(nullptr, theApp->OpenDocumentFile(strProgram));
    app.Pump();
    app.Modal().Clear();

    OpenModal(33315, "preferences");
    OpenModal(32844, "motors_and_sensors_setup");
    OpenModal(33325, "config_wizard");
    OpenModal(33030, "platforms_and_features");
    OpenModal(ID_EDIT_FIND, "find");
    OpenModal(ID_EDIT_REPLACE, "find_and_replace");
    OpenModal(33323, "find_in_all_files");
    OpenModal(33358, "application_look");
    {
        // Help's About box makes its dialog inside the hook's run: it is made here as it makes it.
        CAboutDlg about(app.Frame(), false);
        InspectDialog(&about, "about");
    }
    OpenRobotWindow(32988, "nxt_link_setup");
    // The RCX's robot windows.
    ASSERT_TRUE(app.Command(33011));
    app.Modal().Clear();
    OpenModal(33315, "rcx_preferences");
    OpenRobotWindow(32962, "rcx_test_message_link");

    for (const std::string& strFault : clipped)
        ADD_FAILURE() << strFault;
    EXPECT_GT(seen.size(), 20u);
    for (const platform::ModalRequest& request : app.Modal().Requests())
        if (request.eKind == platform::EModalKind::MessageBox)
            std::printf("box: %s\n", request.strText.c_str());
    app.Modal().Clear();
}

INSTANTIATE_TEST_SUITE_P(Screens, DialogLabels, ::testing::Values(Screen{1280, 1024}, Screen{1024, 700}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.nWidth) + "x" +
                                    std::to_string(info.param.nHeight);
                         });

} // namespace
