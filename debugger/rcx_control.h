// The RCX device control window's logic: three motor sliders that set the powers of motors A to
// C (read back and shown as direction and on/off), and six buttons that send an RCX message
// number. The dialog values and the held motor state are copied as a whole either way; the power
// is the negated slider position, since a vertical slider has its minimum at the top.
#pragma once

enum : int {
    IDC_RCX_SLIDER_A = 1168,
    IDC_RCX_MESSAGE_1 = 1078, // to 1083, "Message 1" to "Message 6"
    IDC_RCX_STATUS = 1075,
};
// The radios of motors A to C: On, Off, Float and Forward, Reverse.
extern const int kRcxOnOffRadios[3][3];
extern const int kRcxDirectionRadios[3][2];

class CRcxControlPanel {
  public:
    CRcxControlPanel();
    virtual ~CRcxControlPanel();

    void TakeDialogData(); // dialog values into the state
    void ShowState();      // the state into the dialog values
    void ShowMotorPower(int nMotor, int nPower);
    // The slider of a motor was let go at its current dialog position.
    void OnSliderReleased(int nMotor);
    bool OnMessageButton(int nMessage);
    // While a slider is worked: the poll is held off for another 300 ms.
    void OnSliderCustomDraw(bool bVisibleAndForeground);
    void OnFocusLost();

    int nDirectionRadio[3], nOnOffRadio[3], nSliderPos[3];
    int nDirection[3], nOnOff[3], nPower[3];

  protected:
    virtual void DialogValuesChanged() {}
};

// The window's panel, while it exists (the motor-power broadcast reaches it).
CRcxControlPanel* GetRcxControlPanel();
