// The device windows of the debugger as dialogs on the debugger's dialog base: the controller
// debug stream (kind 12), the RCX device control (kind 11) and the NXT device control (kind 3);
// each mirrors its logic object (debug_stream.h, rcx_control.h, nxt_device_panel.h). The remote
// screen (kind 13) is in wx/nxt_remote_screen_view.h.
#pragma once
#include "core/text_document.h"
#include "debugger/debug_stream.h"
#include "debugger/nxt_device_panel.h"
#include "debugger/rcx_control.h"
#include "debugger/servo_panel.h"
#include "debugger/windows/wx/nxt_device_panel_controls.h"
#include "debugger/wx/debug_dialog.h"

#include <wx/timer.h>

#include <memory>

class wxListCtrl;
class wxSlider;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class wxButton;
class wxSizer;

// The dialog resources of these windows.
enum : int {
    IDD_RCX_CONTROL = 179,
    IDD_NXT_DEVICE_CONTROL = 180,
    IDD_SERVO_CONTROL = 181,
    IDD_DEBUG_STREAM = 239
};

// The debugger's factory for these kinds; null for any other.
std::unique_ptr<IDebugWindow> MakeDeviceDebugWindow(int nKind);

class CDebugStreamDlg : public CDebugDialog, public CDebugStream {
  public:
    CDebugStreamDlg() : CDebugStream(&m_document) {}
    bool Refresh(bool bFull, bool bTrace) override { return CDebugStream::Refresh(bFull, bTrace); }
    std::string GetTitle() override { return "Controller Debug Stream"; }
    std::string GetProfileKey() override { return "DebugStream"; }
    void CreateWindowOfKind(int nKind) override;
    void OnCopy();

  protected:
    bool IsShownForRefresh() override { return IsShown() && !IsIconized(); }
    void TextAppended() override;

  private:
    CDocumentTextFile m_document;
    wxTextCtrl* m_pView = nullptr;
};

class CRcxControlPanelDlg : public CDebugDialog, public CRcxControlPanel {
  public:
    bool Refresh(bool, bool) override { return true; }
    std::string GetTitle() override { return "Device Control Display"; }
    std::string GetProfileKey() override { return "RcxControlDisplay"; }
    void CreateWindowOfKind(int nKind) override;

  protected:
    void DialogValuesChanged() override;

  private:
    void ReadDialogValues();
    wxSlider* m_apSliders[3] = {};
    wxRadioButton* m_apOnOff[3][3] = {};
    wxRadioButton* m_apDirection[3][2] = {};
};

class CNxtDeviceControlDlg : public CDebugDialog, public CNxtDevicePanel {
  public:
    bool Refresh(bool bFull, bool bTrace) override;
    std::string GetTitle() override { return "NXT Device Control Display"; }
    std::string GetProfileKey() override { return "ControlNxtDisplay"; }
    void CreateWindowOfKind(int nKind) override;
    // Runs a button's request to its end.
    void RunRequest(int nRequestToRun);

  protected:
    void ControlsChanged() override;
    void MotorListRowsChanged() override { ControlsChanged(); }
    void RefuseTypedValue() override;

  private:
    CNxtDevicePanelControls m_controls{*this};
};

class CServoControlDlg : public CDebugDialog, public CServoControlPanel {
  public:
    bool Refresh(bool bFull, bool bTrace) override;
    std::string GetTitle() override { return "Servo Control"; }
    std::string GetProfileKey() override { return "ControlServoDisplay"; }
    void CreateWindowOfKind(int nKind) override;

  protected:
    void ControlsChanged() override;
    void StartTimer(int nId, int nMsec) override;
    void StopTimer() override;

    // The saved-settings buttons on screen.
    void OnSetTo(int nDirection);
    void OnRename();
    void OnConfigureOptions();
    void ApplyLayout();

  private:
    void RunToEnd(int nRequestToRun);
    void UpdateSettingButtons();
    void OnClose(wxCloseEvent& event);
    wxTimer m_repeatTimer{this, kServoRepeatTimer};
    wxTimer m_frameTimer{this, kServoRepeatTimer + 1};
    wxStaticText* m_apNames[kServoRows] = {};
    wxTextCtrl* m_apTargets[kServoRows] = {};
    wxTextCtrl* m_apRates[kServoRows] = {};
    wxTextCtrl* m_apPositions[kServoRows] = {};
    wxListCtrl* m_pSettings = nullptr;
    wxSizer* m_pSavedGroup = nullptr;
    wxButton* m_pLessMore = nullptr;
    wxStaticText* m_pPollCount = nullptr;
    bool m_bFillingList = false;
};

// The rename dialog of a saved servo setting: true with a new name that differs from the old.
bool AskRenameSetting(wxWindow* pParent, const std::string& strOldName, std::string& strNewName);
