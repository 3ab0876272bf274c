// The controller station's panel: every 50 ms it reads one or two PC game controllers, shows
// them and hands their state to the station's message (debugger/joystick_station.h, which holds
// every byte sent to the NXT). In game mode it also plays the field controller through the
// station's mode and configuration-file calls. The panel drives the controls of its host window;
// two hosts carry it, the debugger's joystick windows (kinds 15 and 16) and the stand-alone
// joystick windows with their own link.
#pragma once
#include "debugger/joystick_station.h"
#include "platform/joystick.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <wx/timer.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

class wxWindow;
namespace platform::nxt {
class CKestrafon;
}

// Controls of the joystick windows (joystick 2's exist only in the game windows).
enum : int {
    IDC_JOY_DEVICE1 = 1565,
    IDC_JOY_DEVICE2 = 1566,
    IDC_JOY_BUTTON1_FIRST = 1724, // 1724-1733: joystick 1's buttons 1 to 10
    IDC_JOY_PICTURE1 = 1737,
    IDC_JOY_PICTURE2 = 1738,
    IDC_JOY_PAUSE = 1763,
    IDC_JOY_MODE_FIRST = 1764, // 1764-1768: the modes
    IDC_JOY_PAUSED_LABEL = 1769,
    IDC_JOY_DUAL = 1770,
    IDC_JOY_AUDIBLE = 1771,
    IDC_JOY_BUTTON2_FIRST = 1860, // 1860-1869: joystick 2's buttons 1 to 10
    IDC_JOY_X1 = 1880,            // + joystick; Y1 1882, X2 1884, Y2 1886
    IDC_JOY_HAT = 1888,
    IDC_JOY_BUTTONS = 1890,
    IDC_JOY_HAT_PICTURE = 1906,
    IDC_JOY_LEFT_STICK = 1908,
    IDC_JOY_RIGHT_STICK = 1910,
    IDC_JOY_STATUS = 1912,
    IDC_JOY_TELEOP_LIST = 1914,
    IDC_JOY_TELEOP_LABEL = 1915,
};
constexpr int kJoystickTimerId = 1006;

// The controller picture of a joystick (controls 1737 and 1738): the game controller drawn
// scaled to the control's size, which InitControls sets from the dialog's real size.
inline const wxSize kControllerPictureSize(150, 112); // the picture's design size
class CWxControllerPictureWindow : public wxPanel {
  public:
    CWxControllerPictureWindow(wxWindow* pParent, int nId, wxPoint at);
    // The picture at the control's size (empty when the picture file is missing).
    const wxBitmap& GetScaledBitmap();
    // A point of the picture file's pixels in the parent's coordinates.
    wxPoint PicturePoint(wxPoint at) const;

  private:
    wxImage m_image;
    wxBitmap m_scaled;
};

class CJoystickControlPanel {
  public:
    using TransportGetter = std::function<platform::nxt::CKestrafon*()>;
    // The transport of the current link unless the host gives its own.
    CJoystickControlPanel(wxWindow* pHost, bool bGameMode, TransportGetter fnTransport = nullptr);
    virtual ~CJoystickControlPanel();

    // Builds the host's controls for the dialog of the id (167 to 170) and finds the controllers.
    void InitControls(int nDialogId);
    void Restart();
    void OnTick();
    void OnModeClicked(int nMode);
    void TogglePause();
    void Pause();
    void OnDualJoysticksClicked(bool bDual);
    void OnDeviceSelected(int nJoystick, int nValue);
    void OnTeleopProgramSelected(const std::string& strName);
    void OnAudibleFeedbackClicked(bool bOn) { bAudibleFeedback = bOn; }
    void RefreshDeviceLists();
    // Called after the joysticks' layout resized the host (a host inside a window refits it).
    std::function<void()> fnHostResized;

    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    int GetTimerInterval() const { return m_timer.GetInterval(); }
    void StopTimer();
    // The message of the last tick that was sent.
    const uint8_t* GetLastMessage() const { return m_lastMessage; }
    // The controls' text, for the host and the tests.
    std::string GetControlText(int nId) const;
    bool IsControlShown(int nId) const;

    const char* pLastStatusText[2] = {nullptr, nullptr};
    bool bGameMode;
    bool bWarnedOnce = false;
    wxWindow* pHostDlg;
    int nMode = MODE_ALL_STOPPED;
    bool bAudibleFeedback = false;
    bool bDualJoysticks = false;
    int nTickCount = 0;
    int nTimerId = 0;
    std::string strAutonomousProgram;
    std::string strTeleopProgram;
    bool bTeleopPolled = false;
    int nBlinkCount = 0;
    wxPoint rcTopHatRest[2], rcLeftStickRest[2], rcRightStickRest[2];

  private:
    class CTickTimer : public wxTimer {
      public:
        explicit CTickTimer(CJoystickControlPanel& panel) : m_panel(panel) {}
        void Notify() override { m_panel.OnTick(); }

      private:
        CJoystickControlPanel& m_panel;
    };

    platform::nxt::CKestrafon* Transport() const;
    // The pictures 1737 (and 1738) at their size times the host's client size over the design
    // size, the indicators moved over the picture's controls.
    void ScaleControllerPictures(wxSize design);
    bool HasTeleopFile() const;
    void StartTimer(int nMsec);
    void SendControllerState();
    void ShowJoystickState(int j, const platform::JoystickState& state);
    void SetStatus(int j, const char* pszText);
    void UpdatePauseIndicator();
    void EnableModeButtons();
    void FillTeleopList();
    void ReadTeleopConfig();
    void WriteTeleopConfig();
    void SelectTeleopEntry();
    void GiveStationWarning();
    void SetText(int nId, const std::string& strText);
    void ShowControl(int nId, bool bShow);
    void MoveIndicator(int nId, wxPoint rest, int dx, int dy);
    void FillDeviceCombo(int j);

    TransportGetter m_fnTransport;
    CTickTimer m_timer;
    uint8_t m_lastMessage[kJoystickMessageSize] = {};
};

// The debugger's joystick windows (kinds 15 simple and 16 game) registered with the window
// manager.
void RegisterJoystickDebugWindows();
// The panel of the debugger's joystick window of the kind, null while it has none.
CJoystickControlPanel* GetJoystickDebugPanel(int nKind);
// The program-debug window's answer to an abort of the NXT transport.
void PauseJoystickDebugWindows();
