// The "NXT Remote Screen" window: the brick's picture with its display drawn into the display
// area (each pixel 2 x 2 from (24, 22)) and four buttons over the brick's buttons, pressed with
// the mouse or the arrow keys.
#pragma once
#include "debugger/nxt_remote_screen.h"
#include "debugger/wx/debug_dialog.h"

#include <wx/bitmap.h>
#include <wx/timer.h>

class wxButton;

class CNxtRemoteScreenDlg : public CDebugDialog, public CNxtRemoteScreen {
  public:
    CNxtRemoteScreenDlg() = default;
    ~CNxtRemoteScreenDlg() override;

    bool Refresh(bool bFull, bool bTrace) override { return CNxtRemoteScreen::Refresh(bFull, bTrace); }
    std::string GetTitle() override { return "NXT Remote Screen"; }
    std::string GetProfileKey() override { return "NxtScreen"; }
    void CreateWindowOfKind(int nKind) override;

    // The client area as painted (the brick and its display), for the tests and the screenshot.
    wxBitmap RenderClient();
    static constexpr int kTemplateWidth = 243, kTemplateHeight = 331;

  protected:
    bool IsShownForRefresh() override { return IsShown() && !IsIconized(); }
    bool IsForeground() override;
    void ScreenChanged() override;
    void StartTimer(int nId, int nMsec) override;
    void StopTimer() override;
    void CaptureMouse() override;
    void ReleaseMouse() override;

  private:
    void Draw(wxDC& dc);
    void DrawScreen(wxDC& dc);
    void DrawBrick(wxDC& dc);
    void LayOutButtons();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnButtonMouseDown(wxMouseEvent& event);
    void OnMouseUp(wxMouseEvent& event);

    wxBitmap m_picture;
    wxTimer m_timer{this, kRemoteButtonTimer};
    wxButton* m_apButtons[4] = {};
};
