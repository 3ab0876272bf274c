// The servo control panel: the up to eight TETRIX servos with position, target and change
// rate, stepped by auto-repeating +/- buttons, enabled one by one, reset or disabled together;
// and the named servo positions of the compiled program's configuration, replayed smoothly and
// saved back into the program text. Requests run one step per call, like the device panel's; a
// replay's frames are paced by the window's 20 ms timer.
#pragma once
#include <cstdint>
#include <string>

struct MotorSensorConfig;

constexpr int kServoRows = 8;
constexpr int kMaxServoSettings = 40;
constexpr int kServoRepeatTimer = 1008;
constexpr int kServoRepeatMsec = 75;
constexpr int kServoFrameMsec = 20;

enum : int {
    SERVO_REQUEST_NONE = 0,
    SERVO_RESET_ALL = 1,
    SERVO_DISABLE_ALL = 2,
    SERVO_SET_TO_SETTING = 3,
    SERVO_READ = 4,
};

// The steps of a read (nRequestStep); a reset or a disable counts its messages in it instead.
enum : int { SERVO_READ_START = 0, SERVO_READ_BLOCK = 1, SERVO_READ_RETRY = 2, SERVO_READ_SLOW_END = 3 };
// And of a replay: its frames computed in the first step, then sent.
enum : int { SERVO_REPLAY_START = 1, SERVO_REPLAY_FRAMES = 2 };

// The +/- buttons: target "-" 2034+row, target "+" 2042+row, rate "-" 2050+row, rate "+" 2058+row.
// The saved-settings buttons.
enum : int {
    IDC_SERVO_RESET_ALL = 2011,
    IDC_SERVO_DISABLE_ALL = 2012,
    IDC_SERVO_NEW = 2013,
    IDC_SERVO_DELETE = 2014,
    IDC_SERVO_MOVE_UP = 2015,
    IDC_SERVO_SET_TO_THIS = 2016,
    IDC_SERVO_MOVE_DOWN = 2017,
    IDC_SERVO_SAVE_IN_SOURCE = 2018,
    IDC_SERVO_RENAME = 2019,
    IDC_SERVO_SET_TO_NEXT = 2020,
    IDC_SERVO_REPLACE = 2021,
    IDC_SERVO_CONFIGURE = 2022,
    IDC_SERVO_SET_TO_PREV = 2023,
    IDC_SERVO_SETTINGS_LIST = 2066,
};

// The rename and options dialogs of the saved settings.
enum : int {
    IDD_SERVO_RENAME = 270,
    IDD_SERVO_OPTIONS = 271,
    IDC_SERVO_OLD_NAME = 1847,
    IDC_SERVO_NEW_NAME = 2067,
    IDC_SERVO_AUTO_SAVE = 2068,
};

// Each row's controls: the first row's id, the row number added.
enum : int {
    IDC_SERVO_TARGET = 1742,
    IDC_SERVO_RATE = 1750,
    IDC_SERVO_POSITION = 1758,
    IDC_SERVO_ENABLED = 1811,
    IDC_SERVO_NAME = 1929,
    IDC_SERVO_TARGET_MINUS = 2034,
    IDC_SERVO_TARGET_PLUS = 2042,
    IDC_SERVO_RATE_MINUS = 2050,
    IDC_SERVO_RATE_PLUS = 2058
};

class CServoControlPanel {
  public:
    CServoControlPanel();
    virtual ~CServoControlPanel() = default;

    void InitControls();
    bool StartRequest(int nNewRequest);
    int ContinueRequest(int nMode);

    // One step of a +/- button (the control id); true when a value was sent.
    bool ApplyStep(int nButton);
    // A press on a +/- button: one step, and the repeat timer when it sent a value.
    void OnPlusMinusPressed(int nButton);
    void OnRepeatTimer();
    void OnButtonReleased();
    void OnEnabledClicked(int nRow, bool bOn);

    // The saved settings (the compiled program's configuration).
    int GetSettingCount() const;
    std::string GetSettingText(int nEntry) const; // the list row: name and the eight values
    void OnNewSetting();
    void OnReplaceSetting();
    void OnDeleteSetting();
    void OnMoveSetting(bool bUp);
    void OnRenameSetting(const std::string& strNewName);
    void OnSetToSetting(int nDirection); // 0 the selected one, +1 next, -1 previous
    void OnSaveInSource();
    void OnLessMore();
    // A saved-settings button (2013-2023) is enabled by the list's entries and selection.
    bool IsSettingButtonEnabled(int nButton) const;

    int nRequest = SERVO_REQUEST_NONE;
    int nRequestStep = 0;
    int nPollCount = 0;
    int bEnabled[kServoRows] = {};
    int nValue[kServoRows];
    int nChangeRate[kServoRows] = {};
    int nServoPort[kServoRows];
    bool bEnabledRead = false;
    int nTimerId = 0;
    bool bRepeatPause = true;
    int nPressedButton = 0;
    int nSelectedSetting = -1;
    bool bSettingsModified = false;
    int bMoreControls;
    int nValuesSent = 0;

  protected:
    virtual void ControlsChanged() {}
    virtual void StartTimer(int nId, int nMsec) { nTimerId = nId, (void)nMsec; }
    virtual void StopTimer() { nTimerId = 0; }
    virtual MotorSensorConfig* GetConfig();

  private:
    int ReadStep();
    bool EnabledReadStep();
    int ReplayStep();
    void SendTarget(int nRow, int nTarget);
    void SendRate(int nRow, int nRate);
    void SendEnabled(int nRow, bool bOn);
    bool SetValue(int nSource, int nRow, int nValueToSend);
    void SettingsChanged();
    int m_anStart[kServoRows] = {};
    int m_nFrames = 0, m_nFrame = 0;
    bool m_bPortsKnown = false; // a block read named the servos' ports
    int m_nEnabledRow = 0;      // the next row of the one-time enabled read
};
