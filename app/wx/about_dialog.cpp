/*
 * Paints the about box and shows the same box at start-up as a splash. The constructor draws a
 * generated picture, lays the text fields over its lower part and sends clicks and keys to the
 * virtual CloseBox, so that the splash can close in its own way. One static pointer tells which
 * splash is up: ShowSplashScreen sets it before the splash appears, and CloseSplash clears it
 * before the window goes. The timer, the input filter and the splash's own clicks and keys meet in
 * CloseSplash, where a second call finds a null pointer and does nothing.
 */
#include "app/wx/about_dialog.h"

#include "app/command_ids.h"
#include "app/wx/veltra_app.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "platform/wx/rich_edit.h"

#include <algorithm>
#include <cstdio>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

CSplashDialog* CSplashDialog::s_pSplash = nullptr;

namespace {
// Joined in two ways: 7 and 98 give "7.98" in the version line and 7 * 100 + 98 = 798 in the
// details field, so the minor part must stay below 100.
constexpr int kFirmwareMajor = 7;
constexpr int kFirmwareMinor = 98;
constexpr char kBuildDate[] = "Feb  1 2012";
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// The picture of the box, drawn here rather than loaded: 640 x 480, the RCX one warm, the NXT one cool.
wxBitmap MakeAboutPicture(bool bRcx) {
    wxBitmap bitmap(kPictureWidth, kPictureHeight);
    wxMemoryDC dc(bitmap);
    wxColour top = bRcx ? wxColour(120, 30, 20) : wxColour(16, 44, 84);
    wxColour bottom = bRcx ? wxColour(230, 150, 40) : wxColour(40, 150, 170);
    dc.GradientFillLinear(wxRect(0, 0, kPictureWidth, kPictureHeight), top, bottom, wxSOUTH);
    // A robot controller's outline: body, display and two buttons.
    dc.SetPen(wxPen(wxColour(255, 255, 255, 200), 3));
    dc.SetBrush(wxBrush(wxColour(255, 255, 255, 40)));
    dc.DrawRoundedRectangle(430, 60, 160, 200, 18);
    dc.SetBrush(wxBrush(wxColour(200, 230, 200)));
    dc.DrawRectangle(455, 90, 110, 60);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawCircle(480, 200, 14);
    dc.DrawCircle(540, 200, 14);
    dc.SetTextForeground(*wxWHITE);
    wxFont title(wxFontInfo(54).Family(wxFONTFAMILY_SWISS).Bold());
    dc.SetFont(title);
    dc.DrawText("VELTRA", 40, 70);
    dc.SetFont(wxFontInfo(16).Family(wxFONTFAMILY_SWISS));
    dc.DrawText(bRcx ? "for RCX" : "for NXT and TETRIX", 44, 160);
    dc.SetFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS));
    dc.DrawText("Program, download and debug robot controllers", 44, 200);
    // A bitmap must leave its memory DC before it is drawn elsewhere, so it is deselected before
    // it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

// "%02d" pads the minor part, so 5 would read "7.05" and not "7.5". The present line takes 31 of
// the 63 characters the buffer can hold; snprintf would cut a longer one.
std::string FormatAboutVersionLine() {
    char szLine[64];
    std::snprintf(szLine, sizeof szLine, "VELTRA 2.03 (%d.%02d), %s", kFirmwareMajor, kFirmwareMinor,
                  kBuildDate);
    return szLine;
}

// The platform is read here for the dialog id, and the id then picks the picture; platforms other
// than PLATFORM_RCX share one id.
CAboutDlg::CAboutDlg(wxWindow* pParent, bool bSplash)
    : wxDialog(pParent, wxID_ANY, bSplash ? "" : "About VELTRA", wxDefaultPosition, wxDefaultSize,
               bSplash ? wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR : wxDEFAULT_DIALOG_STYLE),
      m_nDialogId(GetPlatformType() == PLATFORM_RCX ? IDD_ABOUT_RCX : IDD_ABOUT_NXT) {
    // wxAutoBufferedPaintDC needs this style, and it must be set before the first paint. The
    // system then erases no background, so the paint handler has to cover the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxBitmap picture = MakeAboutPicture(m_nDialogId == IDD_ABOUT_RCX);
    SetClientSize(kPictureWidth, kPictureHeight);
    // The handler holds its own copy of the bitmap, which shares the pixels by reference count, so
    // the picture lives as long as the dialog's binding.
    Bind(wxEVT_PAINT, [this, picture](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        wxSize size = GetClientSize();
        if (size == picture.GetSize()) {
            dc.DrawBitmap(picture, 0, 0);
        } else { // the picture control stretches over the client area
            wxImage image = picture.ConvertToImage().Scale(size.GetWidth(), size.GetHeight());
            dc.DrawBitmap(wxBitmap(image), 0, 0);
        }
    });

    struct Field {
        int nId;
        std::string strText;
        int nPoints;
    };
    std::string strPlatform;
    switch (GetPlatformType()) {
    case PLATFORM_RCX:
        strPlatform = "RCX";
        break;
    case PLATFORM_TETRIX:
        strPlatform = "TETRIX";
        break;
    default:
        strPlatform = "NXT";
    }
    // The order here is the order on the screen, from top to bottom.
    const Field fields[] = {
        {IDC_ABOUT_VERSION, FormatAboutVersionLine(), 12},
        {IDC_ABOUT_DESCRIPTION, "Robot programming for the RCX, NXT and TETRIX controllers", 10},
        {IDC_ABOUT_COPYRIGHT, "Copyright (C) Quorvane. All rights reserved.", 9},
        {IDC_ABOUT_DETAILS,
         "Platform: " + strPlatform + "\nFirmware version " +
             std::to_string(kFirmwareMajor * 100 + kFirmwareMinor),
         9},
    };
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    // Takes up the height left over, which pushes the fields to the lower edge of the picture.
    pSizer->AddStretchSpacer(1);
    for (const Field& field : fields) {
        long style = wxTE_READONLY | wxTE_RICH2 | wxBORDER_NONE | wxTE_NO_VSCROLL;
        if (field.nId == IDC_ABOUT_DETAILS)
            style |= wxTE_MULTILINE;
        auto* pText = new wxTextCtrl(this, field.nId, "", wxDefaultPosition, wxDefaultSize, style);
        SetRichEditDefaultFont(pText, "MS Sans Serif", 0x000000, field.nPoints);
        SetRichEditTextAtStart(pText, field.strText);
        if (field.nId == IDC_ABOUT_DETAILS) {
            // Room for three lines of text; -1 leaves the width to the sizer.
            pText->SetMinSize(wxSize(-1, pText->GetCharHeight() * 3));
            m_pDetails = pText;
        }
        pSizer->Add(pText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
        // wxWidgets does not pass mouse events up to the parent, so a click on a field would be
        // lost to the dialog without a binding of its own.
        BindCloseOnClick(pText);
    }
    SetSizer(pSizer);
    SetClientSize(kPictureWidth, kPictureHeight);
    // Setting a size the dialog already has may raise no size event, so the fields are placed
    // explicitly.
    Layout();
    BindCloseOnClick(this);
    // This event is offered to the dialog before the focused field handles the key, so Escape and
    // Return work while a text field has the focus.
    Bind(wxEVT_CHAR_HOOK, &CAboutDlg::OnCharHook, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CloseBox(wxID_OK); }, ID_ABOUT_CLOSE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { CloseBox(wxID_OK); }, ID_ABOUT_CLOSE);
    CentreOnParent();
}

void CAboutDlg::BindCloseOnClick(wxWindow* pWindow) {
    pWindow->Bind(wxEVT_LEFT_UP, &CAboutDlg::OnLeftUp, this);
}

// Gives an empty string for an id that belongs to no text control of this box.
std::string CAboutDlg::GetFieldText(int nControlId) const {
    auto* pText = dynamic_cast<wxTextCtrl*>(FindWindow(nControlId));
    return pText ? pText->GetValue().utf8_string() : std::string();
}

void CAboutDlg::OnLeftUp(wxMouseEvent&) {
    CloseBox(wxID_OK);
}

// The box has no button to take the keys every dialog answers.
void CAboutDlg::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        CloseBox(wxID_CANCEL);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        CloseBox(wxID_OK);
        break;
    default:
        event.Skip();
    }
}

void CAboutDlg::CloseBox(int nEndCode) {
    if (m_pDetails)
        m_pDetails->SetSelection(0, 0);
    // EndModal is valid only while the modal loop runs, and it leaves the dialog for its caller to
    // destroy. A modeless box has no such caller: it destroys itself, and nEndCode is dropped.
    if (IsModal())
        EndModal(nEndCode);
    else
        Destroy();
}

// ---- Splash ----

CSplashDialog::CSplashDialog(wxWindow* pParent) : CAboutDlg(pParent, true) {}

CSplashDialog::~CSplashDialog() {
    // Covers a splash destroyed without CloseSplash, for instance along with its parent; the
    // comparison keeps a different splash registered.
    if (s_pSplash == this)
        s_pSplash = nullptr;
}

void CSplashDialog::ShowSplash() {
    Centre();
    Show();
    int nMsec = SplashDisplayMsec(theSettings.splashScreenDisplayTime);
    // A display time of 0 or less becomes 1 ms. Without an application object or a timer nothing
    // would end the splash on time, so it closes at once.
    if (!theApp || !theApp->SetTimer(ID_TIMER_SPLASH, std::max(nMsec, 1), [] { CloseSplash(); }))
        CloseSplash();
}

// The event is not examined, so a caller must pass just the kinds that should close the splash.
// True tells it to drop the event.
bool CSplashDialog::PreTranslateAppMessage(wxEvent&) {
    if (!s_pSplash)
        return false;
    CloseSplash();
    return true;
}

void CSplashDialog::CloseSplash() {
    CSplashDialog* pSplash = s_pSplash;
    if (!pSplash)
        return;
    // Cleared first: hiding the splash or raising its owner can bring events that lead back here,
    // and they must find no splash.
    s_pSplash = nullptr;
    if (theApp)
        theApp->KillTimer(ID_TIMER_SPLASH);
    wxWindow* pOwner = wxGetTopLevelParent(pSplash->GetParent());
    pSplash->Hide();
    // A top-level window is deleted later, from the event loop, so this may run inside one of the
    // splash's own handlers.
    pSplash->Destroy();
    if (pOwner) {
        pOwner->Refresh();
        pOwner->Raise();
    }
}

void ShowSplashScreen(wxWindow* pMainFrame) {
    if (!theSettings.ShowSplashScreenOnStartup || !theApp || !theApp->IsSplashAllowed() ||
        CSplashDialog::GetSplash())
        return;
    auto* pSplash = new CSplashDialog(pMainFrame);
    // Must come before ShowSplash, which may call CloseSplash at once, and that does nothing while
    // the pointer is null.
    CSplashDialog::s_pSplash = pSplash;
    pSplash->ShowSplash();
    if (pMainFrame)
        pMainFrame->Refresh();
}
