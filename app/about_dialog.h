// The About box and the splash screen: one dialog per platform family (175 RCX, 174 NXT and
// TETRIX) with the 640 x 480 picture and four read-only text fields; the splash is the same
// dialog shown modeless over the main frame and closed by timer 1005, a key or a click.
#pragma once
#include <string>
#include <wx/dialog.h>

class wxTextCtrl;
class wxEvent;

// The version line of the About box: "VELTRA 2.03 (%d.%02d), %s".
std::string FormatAboutVersionLine();

class CAboutDlg : public wxDialog {
  public:
    CAboutDlg(wxWindow* pParent, bool bSplash);
    int GetDialogId() const { return m_nDialogId; }
    // The texts of fields 1214, 1541, 1215 and 1426.
    std::string GetFieldText(int nControlId) const;

  protected:
    void OnLeftUp(wxMouseEvent& event);
    virtual void CloseBox();

  private:
    void BindCloseOnClick(wxWindow* pWindow);
    int m_nDialogId;
    wxTextCtrl* m_pDetails = nullptr;
};

void ShowSplashScreen(wxWindow* pMainFrame);

class CSplashDialog : public CAboutDlg {
  public:
    explicit CSplashDialog(wxWindow* pParent);
    ~CSplashDialog() override;
    // A key press or mouse press while the splash is up closes it and is swallowed.
    static bool PreTranslateAppMessage(wxEvent& event);
    static CSplashDialog* GetSplash() { return s_pSplash; }
    void ShowSplash();
    static void CloseSplash();

  protected:
    void CloseBox() override { CloseSplash(); }

  private:
    static CSplashDialog* s_pSplash;
    friend void ShowSplashScreen(wxWindow* pMainFrame);
};

// The splash at start-up, when "ShowSplashScreenOnStartup" is on, the command line allowed it and
// none is up.
void ShowSplashScreen(wxWindow* pMainFrame);
