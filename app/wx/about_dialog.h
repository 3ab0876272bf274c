// The About box and the splash screen: one dialog per platform family (175 RCX, 174 NXT and
// TETRIX) with the 640 x 480 picture and four read-only text fields; the splash is the same
// dialog shown modeless over the main frame and closed by timer 1005, a key or a click.
#pragma once
#include <string>
#include <wx/dialog.h>

class wxTextCtrl;
class wxEvent;
class wxKeyEvent;

// The box's dialogs and its four text fields.
enum : int {
    IDD_ABOUT_NXT = 174,
    IDD_ABOUT_RCX = 175,
    IDC_ABOUT_VERSION = 1214,
    IDC_ABOUT_COPYRIGHT = 1215,
    IDC_ABOUT_DETAILS = 1426,
    IDC_ABOUT_DESCRIPTION = 1541,
};

// The version line of the About box: "VELTRA 2.03 (%d.%02d), %s".
std::string FormatAboutVersionLine();

class CAboutDlg : public wxDialog {
  public:
    CAboutDlg(wxWindow* pParent, bool bSplash);
    int GetDialogId() const { return m_nDialogId; }
    // The texts of the fields (IDC_ABOUT_...).
    std::string GetFieldText(int nControlId) const;

  protected:
    void OnLeftUp(wxMouseEvent& event);
    // Escape ends the box as a dialog's Cancel does, Return as its OK; other keys go on.
    void OnCharHook(wxKeyEvent& event);
    virtual void CloseBox(int nEndCode);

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
    void CloseBox(int) override { CloseSplash(); }

  private:
    static CSplashDialog* s_pSplash;
    friend void ShowSplashScreen(wxWindow* pMainFrame);
};

// The splash at start-up, when "ShowSplashScreenOnStartup" is on, the command line allowed it and
// none is up.
void ShowSplashScreen(wxWindow* pMainFrame);
