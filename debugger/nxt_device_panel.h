// The NXT device panel: the brick's motors, sensors and a few brick variables shown and set
// directly through the NXT transport, whatever program runs. A read of all values is one block
// read on our firmware from version 796 on, else one operation per step (the slow path). Every
// request runs one step, at most one transport call, per call; a host runs button requests to
// their end and advances a read by one step per poll. The lists and row controls are kept here
// as their texts and states; the window mirrors them.
#pragma once
#include "robot_tools/nxt_step_event.h"

#include <cstdint>
#include <string>

enum ePanelRequest : int {
    PANEL_REQUEST_NONE = 0,
    PANEL_RESET_DEVICES = 1,
    PANEL_TACHO_RESET = 2,
    PANEL_USER_RESET = 3,
    PANEL_READ_ALL = 4,
};

// What a step of a request came to.
enum ePanelStepResult : int {
    PANEL_STEP_RUNNING = 0,    // the request goes on
    PANEL_STEP_READ_DONE = 1,  // a read of all values ended in this step
    PANEL_STEP_NO_REQUEST = 2, // no request pending (another request ended)
};

// The steps of a read of all values, one brick exchange each.
enum ePanelReadStep : int {
    READ_STEP_POLL_COUNT = 0,
    READ_STEP_DEVICE_BLOCK = 1, // our firmware's device block, when it has one
    READ_STEP_PID_FACTORS = 2,  // after the block: the PID factors once, and the read ends
    READ_STEP_FIRST_SENSOR = 3, // one step per sensor port, then one per motor port
    READ_STEP_FIRST_MOTOR = READ_STEP_FIRST_SENSOR + 4,
    READ_STEP_SLEEP_TIME = READ_STEP_FIRST_MOTOR + 3,
    READ_STEP_BATTERY = 11,
    READ_STEP_CONTROLS = 12,
};

constexpr int kPanelMotorRows = 19;
constexpr int kPanelControlRows = 7;
constexpr int kPanelSensors = 4;
constexpr int kPanelMotorColumns = 10;
constexpr int kPanelSensorColumns = 6;
constexpr int kPanelVariables = 5;
constexpr int kFirstDeviceBlockVersion = 796;
constexpr int kNoMotorPort = 255;

enum : int {
    IDC_PANEL_POLL_COUNT = 1505,
    IDC_PANEL_RESET_DEVICES = 1338,
    IDC_PANEL_TACHO_RESET = 1339,
    IDC_PANEL_USER_RESET = 1341,
    IDC_PANEL_LESS_MORE = 1856,
};

struct PanelColumn {
    const char* pszTitle;
    int nAlign; // 0 left, 1 right, 2 centre
    int nWidth;
};
extern const PanelColumn kMotorListColumns[kPanelMotorColumns];
extern const PanelColumn kSensorListColumns[kPanelSensorColumns];
extern const PanelColumn kVariableListColumns[2];
extern const char* const kPanelVariableNames[kPanelVariables];

// "%d.%02dV" of the level rounded once to hundredths of a volt.
std::string FormatBatteryVolts(int nMillivolts);

class CNxtDevicePanel {
  public:
    CNxtDevicePanel();
    virtual ~CNxtDevicePanel() = default;

    void InitControls();
    void PrepareEdits();
    bool StartRequest(int nNewRequest);
    int ContinueRequest(int nMode); // an ENxtStepEvent; an ePanelStepResult

    // The row controls (rows 0 to 6).
    void OnMotorSpeedSelected(int nRow);
    void OnMotorModeSelected(int nRow);
    void OnMotorRegClicked(int nRow);
    void OnMotorTargetEdited(int nRow);
    void OnPidFactorEdited(int nRow);
    void OnFactorTypeClicked();
    void OnSensorTypeSelected(int nSensor);
    void OnSensorModeSelected(int nSensor);
    void OnLessMore();

    int nRequest = PANEL_REQUEST_NONE;
    int nRequestStep = 0;
    int nPollCount = 0;
    // Row controls: the selected list entry (-1 none) and the typed texts.
    int nSpeedSelection[kPanelMotorRows];
    std::string strSpeedText[kPanelMotorRows];
    int nModeSelection[kPanelMotorRows];
    int bRegulate[kPanelMotorRows];
    std::string strTarget[kPanelMotorRows];
    std::string strPidP[kPanelControlRows], strPidI[kPanelControlRows], strPidD[kPanelControlRows];
    int nFactorType = 0;
    int nSensorTypeSelection[kPanelSensors], nSensorModeSelection[kPanelSensors];
    int nSensorType[kPanelSensors], nSensorMode[kPanelSensors];
    int nMotorCount;
    int nMotorPort[kPanelMotorRows];
    bool bBatteryByTransport = false;
    bool bPidLoaded = false;
    int bMoreControls;

    // The lists' cells as shown, and the rows shown.
    int nMotorListRows = kPanelMotorRows;
    std::string motorCells[kPanelMotorRows][kPanelMotorColumns];
    std::string sensorCells[kPanelSensors][kPanelSensorColumns];
    std::string variableCells[kPanelVariables][2];
    bool bRowControlsShown[kPanelControlRows] = {};
    std::string strPollCount;
    int nCellWrites = 0; // cells written because their text changed

  protected:
    // The window mirrors the model after a change.
    virtual void ControlsChanged() {}
    virtual void MotorListRowsChanged() {}
    // A typed value the field cannot take: the window beeps.
    virtual void RefuseTypedValue() { ++nRefusedValues; }

  public:
    int nRefusedValues = 0;

  private:
    bool SetCell(std::string& strCell, const std::string& strText);
    int RunStep();
    int ReadStep();
    void FillFromBlock(const uint8_t* pBlock, int nOldCount);
    void ShowMotorRow(int nRow, bool bShow);
    void ReadPidFactors(int nRow);
    void ReadBattery();
    void WriteMotor(int nRow, int nFields);
    std::string MotorName(int nPort) const;
};
