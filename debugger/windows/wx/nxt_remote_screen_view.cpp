/*
 * Shows the brick's display over its picture and turns mouse and arrow keys into presses of the
 * brick's four buttons. Input handlers only call Press and Release of the shared remote screen
 * logic, which calls back here for the timer, the mouse capture and the redraw. There are two ways
 * to the display: a paint event draws the brick and then the display through Draw, while
 * ScreenChanged draws the display alone. CreateWindowOfKind must have made the dialog before there
 * is anything to draw on.
 */
#include "debugger/windows/wx/nxt_remote_screen_view.h"

#include "core/file_locations.h"
#include "debugger/debug_window_manager.h"
#include "platform/named_lock.h"

#include <mutex>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/toplevel.h>

namespace {

// The buttons where the dialog template puts them, in client coordinates of the 243 x 331 brick.
const wxRect kButtonTemplate[4] = {
    wxRect(40, 200, 50, 34),  // Left
    wxRect(97, 196, 50, 42),  // Enter
    wxRect(153, 200, 50, 34), // Right
    wxRect(97, 250, 50, 28),  // Exit
};

// Made at the first call and shared by all windows of this class, so their display drawing takes
// turns.
platform::CNamedMutex& DcUpdateLock() {
    static platform::CNamedMutex s_lock("DC Update");
    return s_lock;
}

} // namespace

CNxtRemoteScreenDlg::~CNxtRemoteScreenDlg() {
    m_timer.Stop();
    // wxWidgets does not allow a window to be destroyed while it holds the mouse capture.
    if (HasCapture())
        wxWindow::ReleaseMouse();
}

void CNxtRemoteScreenDlg::CreateWindowOfKind(int nKind) {
    if (!CreateDialogWindow(nKind, 187, 0))
        return;
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also stops the system from erasing
    // the background before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetClientSize(kTemplateWidth, kTemplateHeight);
    std::string strPicture = "NxtScreenSmall.jpg";
    ExpandRelativePath(strPicture);
    if (wxFileExists(wxString::FromUTF8(strPicture))) {
        // The handler list is global to the program, so the JPEG handler is added only if nobody
        // has done so yet; wxImage then owns it.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::AddHandler(new wxJPEGHandler);
        wxImage image;
        // If the file is absent or does not load, m_picture stays invalid and Draw falls back to
        // DrawBrick.
        if (image.LoadFile(wxString::FromUTF8(strPicture), wxBITMAP_TYPE_JPEG))
            m_picture = wxBitmap(image);
    }
    for (int i = 0; i < 4; ++i) {
        m_apButtons[i] = new wxButton(this, kNxtRemoteButtons[i].nControl, kNxtRemoteButtons[i].pszText,
                                      kButtonTemplate[i].GetPosition(), kButtonTemplate[i].GetSize());
        // The press goes to the robot, not to the button: the click never reaches it.
        m_apButtons[i]->Bind(wxEVT_LEFT_DOWN, &CNxtRemoteScreenDlg::OnButtonMouseDown, this);
        // Mouse events do not travel from a child to its parent, so a release over a button needs
        // this binding beside the dialog's own below, which gets the release while the dialog
        // holds the capture.
        m_apButtons[i]->Bind(wxEVT_LEFT_UP, &CNxtRemoteScreenDlg::OnMouseUp, this);
    }
    Bind(wxEVT_PAINT, &CNxtRemoteScreenDlg::OnPaint, this);
    Bind(wxEVT_SIZE, &CNxtRemoteScreenDlg::OnSize, this);
    Bind(wxEVT_TIMER, &CNxtRemoteScreenDlg::OnTimer, this);
    // The character hook sees a key before the focused button does, so the arrows press brick
    // buttons instead of moving the focus.
    Bind(wxEVT_CHAR_HOOK, &CNxtRemoteScreenDlg::OnCharHook, this);
    Bind(wxEVT_KEY_UP, &CNxtRemoteScreenDlg::OnKeyUp, this);
    Bind(wxEVT_LEFT_UP, &CNxtRemoteScreenDlg::OnMouseUp, this);
    LayOutButtons();
}

void CNxtRemoteScreenDlg::LayOutButtons() {
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    wxSize client = GetClientSize();
    // An empty client area would scale every button down to nothing, so the last layout is kept.
    if (client.GetWidth() == 0 || client.GetHeight() == 0)
        return;
    double fx = double(client.GetWidth()) / kTemplateWidth;
    double fy = double(client.GetHeight()) / kTemplateHeight;
    for (int i = 0; i < 4; ++i) {
        if (!m_apButtons[i])
            continue;
        const wxRect& r = kButtonTemplate[i];
        // Both edges are scaled and cut to whole pixels, and the size is their difference, so
        // edges that share a template coordinate still meet. With a client 486 wide the factor is
        // 2: Enter goes from 97 and 147 to 194 and 294, 100 wide.
        int nLeft = int(r.GetLeft() * fx), nRight = int((r.GetLeft() + r.GetWidth()) * fx);
        int nTop = int(r.GetTop() * fy), nBottom = int((r.GetTop() + r.GetHeight()) * fy);
        m_apButtons[i]->SetSize(nLeft, nTop, nRight - nLeft, nBottom - nTop);
    }
}

bool CNxtRemoteScreenDlg::IsForeground() {
    wxWindow* pActive = wxGetActiveWindow();
    // The top-level parent is compared, so the dialog also counts as foreground when one of its
    // children is the active window.
    return pActive && wxGetTopLevelParent(pActive) == this;
}

void CNxtRemoteScreenDlg::ScreenChanged() {
    // Without a native window there is nothing to draw on.
    if (!GetHandle())
        return;
    // Draws at once, outside a paint event, and touches the display area only; the brick around it
    // is not repainted.
    wxClientDC dc(this);
    DrawScreen(dc);
}

void CNxtRemoteScreenDlg::StartTimer(int nId, int nMsec) {
    // The id is only noted here: the wxTimer carries kRemoteButtonTimer from its construction, and
    // OnTimer checks that one. It fires once, so a repeat needs another StartTimer.
    nButtonTimer = nId;
    m_timer.Start(nMsec, wxTIMER_ONE_SHOT);
}

void CNxtRemoteScreenDlg::StopTimer() {
    nButtonTimer = 0;
    m_timer.Stop();
}

void CNxtRemoteScreenDlg::CaptureMouse() {
    // wxWidgets objects to a second capture by the same window. The call below is qualified
    // because the plain name would call this override again.
    if (!HasCapture())
        wxWindow::CaptureMouse();
}

void CNxtRemoteScreenDlg::ReleaseMouse() {
    if (HasCapture())
        wxWindow::ReleaseMouse();
}

void CNxtRemoteScreenDlg::DrawScreen(wxDC& dc) {
    platform::CNamedLockGuard lock(DcUpdateLock());
    // Light pixels in the display's own colour; a stale image is greyed.
    const unsigned char light[3] = {uint8_t(bStale ? 170 : 181), uint8_t(bStale ? 170 : 200),
                                    uint8_t(bStale ? 170 : 150)};
    // Built at one image pixel per display pixel and then doubled with nearest-neighbour scaling,
    // which keeps the edges hard. Display pixel (10, 5) fills (20, 10) to (21, 11) of the bitmap.
    wxImage image(kNxtScreenWidth, kNxtScreenHeight);
    for (int y = 0; y < kNxtScreenHeight; ++y)
        for (int x = 0; x < kNxtScreenWidth; ++x) {
            bool bLight = IsPixelLight(x, y);
            image.SetRGB(x, y, bLight ? light[0] : 0, bLight ? light[1] : 0, bLight ? light[2] : 0);
        }
    wxBitmap bitmap(image.Scale(2 * kNxtScreenWidth, 2 * kNxtScreenHeight, wxIMAGE_QUALITY_NEAREST));
    dc.DrawBitmap(bitmap, kNxtScreenLeft, kNxtScreenTop);
}

// Without the picture file the brick is drawn: its body, the output ports A to C above, the
// display in its frame, the four buttons on their plate and the input ports 1 to 4 below, at the
// places of the 243 x 331 picture (the window's buttons lie over the drawn ones).
void CNxtRemoteScreenDlg::DrawBrick(wxDC& dc) {
    const wxColour body(222, 222, 218), edge(120, 120, 120), dark(70, 70, 72), port(45, 45, 48);
    dc.SetPen(wxPen(edge, 2));
    dc.SetBrush(wxBrush(body));
    dc.DrawRoundedRectangle(4, 4, kTemplateWidth - 8, kTemplateHeight - 8, 22);
    // The grey band of the ports, top and bottom.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(150, 150, 150)));
    dc.DrawRoundedRectangle(14, 6, kTemplateWidth - 28, 10, 4);
    dc.DrawRoundedRectangle(14, kTemplateHeight - 34, kTemplateWidth - 28, 26, 8);
    dc.SetFont(wxFont(wxFontInfo(7).Bold()));
    dc.SetTextForeground(wxColour(240, 240, 240));
    dc.SetBrush(wxBrush(port));
    for (int n = 0; n < 3; ++n) { // outputs A, B, C
        const int x = 40 + 64 * n;
        dc.DrawRectangle(x, 7, 36, 8);
    }
    for (int n = 0; n < 4; ++n) { // inputs 1 to 4
        // The left edges are 22, 74, 126 and 178; at 42 wide the ports stand 10 apart and the last
        // ends at 220, inside the 243 of the picture.
        const int x = 22 + 52 * n;
        dc.DrawRectangle(x, kTemplateHeight - 30, 42, 12);
        dc.DrawText(wxString::Format("%d", n + 1), x + 18, kTemplateHeight - 18);
    }
    // The display's frame: a dark bezel with a lighter inner rim.
    dc.SetBrush(wxBrush(dark));
    // Painted from the outside in: the bezel, then the rim over it, and later DrawScreen over the
    // rim, which leaves 3 pixels of it showing on each side.
    dc.DrawRoundedRectangle(kNxtScreenLeft - 12, kNxtScreenTop - 10, 2 * kNxtScreenWidth + 24,
                            2 * kNxtScreenHeight + 20, 8);
    dc.SetBrush(wxBrush(wxColour(110, 112, 100)));
    dc.DrawRectangle(kNxtScreenLeft - 3, kNxtScreenTop - 3, 2 * kNxtScreenWidth + 6,
                     2 * kNxtScreenHeight + 6);
    // The plate of the buttons, the orange Enter, the grey arrows and the dark Exit.
    dc.SetBrush(wxBrush(wxColour(190, 190, 186)));
    dc.SetPen(wxPen(edge, 1));
    dc.DrawEllipse(30, 186, kTemplateWidth - 60, 102);
    const wxRect& left = kButtonTemplate[0];
    const wxRect& enter = kButtonTemplate[1];
    const wxRect& right = kButtonTemplate[2];
    const wxRect& exit = kButtonTemplate[3];
    dc.SetBrush(wxBrush(wxColour(150, 150, 155)));
    // The tip is at mid-height of the left edge and the base along the right one. wxRect's right
    // and bottom are the last pixels inside, so the corners are (40, 217), (89, 200) and (89,
    // 233).
    const wxPoint leftArrow[3] = {{left.GetLeft(), left.GetTop() + left.GetHeight() / 2},
                                  {left.GetRight(), left.GetTop()},
                                  {left.GetRight(), left.GetBottom()}};
    dc.DrawPolygon(3, leftArrow);
    const wxPoint rightArrow[3] = {{right.GetRight(), right.GetTop() + right.GetHeight() / 2},
                                   {right.GetLeft(), right.GetTop()},
                                   {right.GetLeft(), right.GetBottom()}};
    dc.DrawPolygon(3, rightArrow);
    dc.SetBrush(wxBrush(wxColour(235, 120, 30)));
    dc.DrawRoundedRectangle(enter, 6);
    dc.SetBrush(wxBrush(dark));
    dc.DrawRoundedRectangle(exit, 5);
}

void CNxtRemoteScreenDlg::Draw(wxDC& dc) {
    dc.SetBackground(wxBrush(wxColour(230, 230, 230)));
    // The buffer does not start with the old contents, and the picture is drawn unscaled from the
    // corner, so the area around it must be filled here.
    dc.Clear();
    if (m_picture.IsOk()) {
        dc.DrawBitmap(m_picture, 0, 0);
    } else {
        DrawBrick(dc);
    }
    DrawScreen(dc);
}

wxBitmap CNxtRemoteScreenDlg::RenderClient() {
    wxSize client = GetClientSize();
    wxBitmap bitmap(client.GetWidth(), client.GetHeight(), 24);
    wxMemoryDC dc(bitmap);
    Draw(dc);
    // The bitmap must leave the memory DC before others use it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CNxtRemoteScreenDlg::OnPaint(wxPaintEvent& /*event*/) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CNxtRemoteScreenDlg::OnSize(wxSizeEvent& event) {
    std::lock_guard<std::recursive_mutex> guard(DebugWindowsLock());
    // Handlers bound later run first, so without Skip the base dialog's size handler, which saves
    // the placement, would not be reached.
    event.Skip();
    // Qualified because Refresh in this class is the debugger's own update with two flags, not the
    // repaint.
    wxWindow::Refresh(); // the whole client area
}

void CNxtRemoteScreenDlg::OnTimer(wxTimerEvent& event) {
    if (event.GetId() != kRemoteButtonTimer) {
        event.Skip();
        return;
    }
    OnRepeatTimer();
}

void CNxtRemoteScreenDlg::OnCharHook(wxKeyEvent& event) {
    int nButton = -1;
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
        nButton = RemoteButtonOfArrow(EArrowKey::Left);
        break;
    case WXK_UP:
        nButton = RemoteButtonOfArrow(EArrowKey::Up);
        break;
    case WXK_RIGHT:
        nButton = RemoteButtonOfArrow(EArrowKey::Right);
        break;
    case WXK_DOWN:
        nButton = RemoteButtonOfArrow(EArrowKey::Down);
        break;
    default:
        // Any other key ends a press in progress and then goes on to its usual handling.
        Release();
        event.Skip();
        return;
    }
    Press(nButton);
}

void CNxtRemoteScreenDlg::OnKeyUp(wxKeyEvent& event) {
    Release();
    event.Skip();
}

void CNxtRemoteScreenDlg::OnButtonMouseDown(wxMouseEvent& event) {
    // The same index joins the window's button, its entry in kNxtRemoteButtons and its place in
    // kButtonTemplate, so the three must keep one order.
    for (int i = 0; i < 4; ++i)
        if (m_apButtons[i] && event.GetEventObject() == m_apButtons[i]) {
            Press(kNxtRemoteButtons[i].nButton);
            return;
        }
    event.Skip();
}

void CNxtRemoteScreenDlg::OnMouseUp(wxMouseEvent& event) {
    Release();
    event.Skip();
}
