// The wait popup: a small modeless window without buttons that says a slow operation is under
// way (a Bluetooth search or pairing). It shows and paints itself when made and goes when
// destroyed. RunWithWaitPopup runs the blocking call on a helper thread while the popup shows,
// so the windows keep painting; the call cannot be aborted, and the robot window's idle step is
// not run meanwhile.
#pragma once
#include <wx/dialog.h>

#include <functional>
#include <string>

class wxTextCtrl;

enum : int { IDD_WAIT_POPUP = 191, IDC_WAIT_POPUP_TEXT = 1541 };

class CWaitPopupDlg : public wxDialog {
  public:
    CWaitPopupDlg(const std::string& strCaption, const std::string& strText);
    ~CWaitPopupDlg() override;
    std::string GetText() const;

  private:
    wxTextCtrl* m_pText;
};

// Shows the popup, runs fnCall on a helper thread until it returns, keeps the windows painted
// meanwhile, and answers fnCall's result.
bool RunWithWaitPopup(const std::string& strCaption, const std::string& strText,
                      const std::function<bool()>& fnCall);

// The NXT link's wait side on screen: the busy cursor, and the wait popup with the slow call on a
// helper thread. The application installs it at start-up and takes it out at the end.
void InstallNxtLinkWaitPopups(bool bInstall);
