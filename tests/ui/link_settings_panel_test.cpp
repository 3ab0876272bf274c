// The RCX link test window's settings panel, opened from "Test Message Link" against the simulated
// RCX on a pseudo-terminal: each control goes into the settings in memory (or only to the link and
// the robot), "Save Parms" makes the panel's values last, and Cancel and "Restore Parms" bring back
// what the store holds for the panel's own keys and nothing else.
#include "core/settings.h"
#include "robot_tools/wx/link_tool_views.h"
#include "sim/rcx_sim.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

constexpr int kTestMessageLink = 32962;

class LinkSettingsPanel : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_FALSE(robot.GetPortPath().empty());
        app.SetSetting("Settings", "PlatformType", 0);
        app.SetSetting("Communications", "RCXCommPort", robot.GetPortPath());
        app.SetSetting("Communications", "FirstCommunication", 0);
        app.SetSetting("Communications", "sBlipPing", 0);
        app.SetSetting("Communications", "LongRange", 0);
        app.SetSetting("Communications", "AutoInsertPreambleForRobustness", 0);
        app.SetSetting("Communications", "PreambleSize", 3);
        app.SetSetting("Communications", "InterCharTimeout", 15);
        app.SetSetting("Communications", "sUsbCxrFrequency", 38);
        app.SetSetting("Communications", "USBTransmitRange", 0);
        ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
        ASSERT_TRUE(app.Command(kTestMessageLink));
        pWindow = dynamic_cast<CWxRcxIrTestWindow*>(GetActiveCommWindowDlg());
        ASSERT_TRUE(pWindow);
        // Idle rounds (a bound, not a time) until the window pings.
        for (int n = 0; n < 50 && pWindow->nTotalPings < 3; ++n)
            app.Pump();
        ASSERT_GE(pWindow->nTotalPings, 3) << pWindow->GetStatusLinesText(30);
    }
    // A few event and idle passes: enough for a control's handler and the window's next step.
    void Settle() {
        for (int n = 0; n < 3; ++n) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
    template <class T> T* Control(int nId) {
        auto* p = dynamic_cast<T*>(pWindow->FindOwnControl(nId));
        EXPECT_TRUE(p) << nId;
        return p;
    }
    // What the user does to a control, as its own event.
    void Click(int nId) {
        if (auto* pRadio = dynamic_cast<wxRadioButton*>(pWindow->FindOwnControl(nId))) {
            pRadio->SetValue(true);
            wxCommandEvent event(wxEVT_RADIOBUTTON, nId);
            event.SetEventObject(pRadio);
            event.SetInt(1);
            pRadio->ProcessWindowEvent(event);
        } else if (auto* pCheck = Control<wxCheckBox>(nId)) {
            pCheck->SetValue(!pCheck->GetValue());
            wxCommandEvent event(wxEVT_CHECKBOX, nId);
            event.SetEventObject(pCheck);
            event.SetInt(pCheck->GetValue());
            pCheck->ProcessWindowEvent(event);
        }
        Settle();
    }
    void Type(int nId, const std::string& strText) {
        auto* pEdit = Control<wxTextCtrl>(nId);
        if (!pEdit)
            return;
        pEdit->ChangeValue(strText);
        wxCommandEvent event(wxEVT_TEXT_ENTER, nId);
        event.SetEventObject(pEdit);
        pEdit->ProcessWindowEvent(event);
        Settle();
    }
    void Slide(int nId, int nValue) {
        auto* pSlider = Control<wxSlider>(nId);
        if (!pSlider)
            return;
        pSlider->SetValue(nValue);
        wxCommandEvent event(wxEVT_SLIDER, nId);
        event.SetEventObject(pSlider);
        event.SetInt(nValue);
        pSlider->ProcessWindowEvent(event);
        Settle();
    }
    void Press(int nId) {
        wxWindow* pButton = pWindow->GetView()->FindWindow(nId);
        ASSERT_TRUE(pButton) << nId;
        wxCommandEvent event(wxEVT_BUTTON, nId);
        event.SetEventObject(pButton);
        pButton->ProcessWindowEvent(event);
        app.Pump();
    }
    bool Enabled(int nId) {
        wxWindow* p = pWindow->GetView()->FindWindow(nId);
        return p && p->IsEnabled();
    }

    sim::CSimulatedRcx robot;
    CAppDriver app;
    CWxRcxIrTestWindow* pWindow = nullptr;
};

// Each control: what it is set to, the key it keeps in memory (none: it acts on the link or the
// robot only) and the value that key then holds.
struct ControlRow {
    const char* pszWhat;
    std::function<void(LinkSettingsPanel&)> fnChange;
    const char* pszKey;
    std::function<int()> fnMemory;
    int nExpected;
};

TEST_F(LinkSettingsPanel, EachControlStoresItsKeyAndCancelReloadsOnlyThePanelsKeys) {
    EXPECT_FALSE(Enabled(IDC_SAVE_PARMS)) << "Save Parms before a change";
    EXPECT_FALSE(Enabled(IDC_RESTORE_PARMS)) << "Restore Parms before a change";
    // Connected over a serial port: the link and robot controls are live, the USB tower's are not,
    // and the parity is never chosen here.
    for (int nId : {IDC_BAUD_2400, IDC_BAUD_4800, IDC_BAUD_9600, IDC_COMPLEMENT_OFF, IDC_RCX_RANGE_SHORT,
                    IDC_RCX_RANGE_LONG, IDC_PREAMBLE_SIZE, IDC_INTER_CHAR_TIMEOUT})
        EXPECT_TRUE(Enabled(nId)) << nId;
    for (int nId :
         {IDC_TOWER_RANGE_SHORT, IDC_TOWER_RANGE_MEDIUM, IDC_TOWER_RANGE_LONG, IDC_FIRST_CHAR_TIMEOUT,
          IDC_BETWEEN_CHARS_TIMEOUT, IDC_WRITE_TIMEOUT, IDC_CARRIER_KHZ, IDC_CARRIER_38, IDC_CARRIER_76,
          IDC_CARRIER_CUSTOM, IDC_PARITY_NONE, IDC_PARITY_EVEN, IDC_PARITY_ODD})
        EXPECT_FALSE(Enabled(nId)) << nId;
    EXPECT_TRUE(Control<wxRadioButton>(IDC_CARRIER_38)->GetValue()) << "38 KHz from the stored carrier";
    EXPECT_EQ("3", Control<wxTextCtrl>(IDC_PREAMBLE_SIZE)->GetValue());

    const int nVolumeWritesBefore = int(robot.Messages().size());
    const ControlRow rows[] = {
        {"RCX range Long", [](LinkSettingsPanel& t) { t.Click(IDC_RCX_RANGE_LONG); }, "LongRange",
         [] { return int(theSettings.LongRange); }, 1},
        {"insert preamble", [](LinkSettingsPanel& t) { t.Click(IDC_INSERT_PREAMBLE); },
         "AutoInsertPreambleForRobustness", [] { return int(theSettings.AutoInsertPreambleForRobustness); },
         1},
        {"preamble 5", [](LinkSettingsPanel& t) { t.Type(IDC_PREAMBLE_SIZE, "5"); }, "PreambleSize",
         [] { return int(theSettings.PreambleSize); }, 5},
        {"inter-char 20", [](LinkSettingsPanel& t) { t.Type(IDC_INTER_CHAR_TIMEOUT, "20"); },
         "InterCharTimeout", [] { return int(theSettings.InterCharTimeout); }, 20},
        {"tower range Long", [](LinkSettingsPanel& t) { t.Click(IDC_TOWER_RANGE_LONG); }, "USBTransmitRange",
         [] { return int(theSettings.USBTransmitRange); }, 2},
        {"complement off", [](LinkSettingsPanel& t) { t.Click(IDC_COMPLEMENT_OFF); }, nullptr,
         [] { return int(theSettings.FastMessaging); }, 1},
        {"carrier 76 typed", [](LinkSettingsPanel& t) { t.Type(IDC_CARRIER_KHZ, "76"); }, nullptr,
         [] { return int(theSettings.sUsbCxrFrequency); }, 38},
        {"first-char time-out", [](LinkSettingsPanel& t) { t.Type(IDC_FIRST_CHAR_TIMEOUT, "40"); }, nullptr,
         [] { return int(theSettings.USBFirstCharTimeout); }, 0},
    };
    for (const ControlRow& row : rows) {
        row.fnChange(*this);
        EXPECT_EQ(row.nExpected, row.fnMemory()) << row.pszWhat;
        if (row.pszKey) {
            EXPECT_NE(std::to_string(row.nExpected), app.StoredSetting("Communications", row.pszKey))
                << row.pszWhat << ": only Save Parms writes the store";
        }
        EXPECT_TRUE(Enabled(IDC_SAVE_PARMS)) << row.pszWhat;
        EXPECT_TRUE(Enabled(IDC_RESTORE_PARMS)) << row.pszWhat;
    }
    // Typed 76 is "Custom", not "76 Khz"; the robot heard the preamble and the long range.
    EXPECT_TRUE(Control<wxRadioButton>(IDC_CARRIER_CUSTOM)->GetValue());
    EXPECT_EQ(1, pWindow->nRcxRange);
    EXPECT_EQ(40, pWindow->anTimeouts[0]);

    // The blip volume reaches the robot when the slider moves, once.
    Slide(IDC_BLIP_VOLUME, 12);
    EXPECT_EQ(12, robot.GetValue(24, 30));
    EXPECT_GT(int(robot.Messages().size()), nVolumeWritesBefore);

    // A value out of range is refused with a message and the field keeps its value.
    app.Modal().Clear();
    Type(IDC_PREAMBLE_SIZE, "11");
    ASSERT_FALSE(app.Modal().Texts().empty());
    EXPECT_EQ("Please enter a number from 0 to 10.", app.Modal().Texts().back().substr(0, 35));
    EXPECT_EQ(5, pWindow->nPreambleLength);
    EXPECT_EQ("5", Control<wxTextCtrl>(IDC_PREAMBLE_SIZE)->GetValue());

    // Help opens the window's page from the documentation folder.
    app.InstallFile("Veltra Documentation/TestInfraredLinkDisplay.htm",
                    "<html><body><h2>Link test</h2></body></html>");
    ASSERT_TRUE(pWindow->GetView()->FindWindow(IDC_HELP_BUTTON)->IsShown());
    Press(IDC_HELP_BUTTON);
    const std::vector<std::string> tabs = app.TabTitles();
    EXPECT_NE(tabs.end(), std::find(tabs.begin(), tabs.end(), "TestInfraredLinkDisplay.htm"));

    std::string strShot = app.Screenshot("link_settings_panel", pWindow->GetView());
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;

    // Cancel: the panel's keys come back from the store; a setting of another page stays.
    theSettings.MaxOpcodesPerTimeslice = 77;
    Press(wxID_CANCEL);
    EXPECT_EQ(0, theSettings.LongRange);
    EXPECT_EQ(0, theSettings.AutoInsertPreambleForRobustness);
    EXPECT_EQ(3, theSettings.PreambleSize);
    EXPECT_EQ(15, theSettings.InterCharTimeout);
    EXPECT_EQ(0, theSettings.USBTransmitRange);
    EXPECT_EQ(77, theSettings.MaxOpcodesPerTimeslice);
    EXPECT_EQ(nullptr, GetActiveCommWindowDlg());
    EXPECT_EQ("3", app.StoredSetting("Communications", "PreambleSize"));
}

TEST_F(LinkSettingsPanel, SaveParmsKeepsTheValuesAndRestoreParmsBringsBackTheStoredOnes) {
    Type(IDC_PREAMBLE_SIZE, "6");
    Click(IDC_RCX_RANGE_LONG);
    Press(IDC_SAVE_PARMS); // "Save Parms"
    EXPECT_EQ("6", app.StoredSetting("Communications", "PreambleSize"));
    EXPECT_EQ("1", app.StoredSetting("Communications", "LongRange"));
    EXPECT_FALSE(Enabled(IDC_SAVE_PARMS));

    // Changed again, then "Restore Parms": the saved values are back in memory and on screen,
    // and a setting the panel does not own keeps its value in memory.
    Type(IDC_PREAMBLE_SIZE, "9");
    Type(IDC_INTER_CHAR_TIMEOUT, "25");
    theSettings.MaxOpcodesPerTimeslice = 66;
    Press(IDC_RESTORE_PARMS);
    EXPECT_EQ(6, theSettings.PreambleSize);
    EXPECT_EQ(15, theSettings.InterCharTimeout);
    EXPECT_EQ(1, theSettings.LongRange);
    EXPECT_EQ(66, theSettings.MaxOpcodesPerTimeslice);
    EXPECT_EQ("6", Control<wxTextCtrl>(IDC_PREAMBLE_SIZE)->GetValue());
    EXPECT_EQ("15", Control<wxTextCtrl>(IDC_INTER_CHAR_TIMEOUT)->GetValue());
    EXPECT_TRUE(Control<wxRadioButton>(IDC_RCX_RANGE_LONG)->GetValue());
    EXPECT_FALSE(Enabled(IDC_SAVE_PARMS));

    // Closing without saving leaves the store as it was and reloads it into memory.
    Type(IDC_PREAMBLE_SIZE, "2");
    pWindow->GetView()->Close();
    app.Pump();
    EXPECT_EQ(nullptr, GetActiveCommWindowDlg());
    EXPECT_EQ(6, theSettings.PreambleSize);
    EXPECT_EQ("6", app.StoredSetting("Communications", "PreambleSize"));
}

} // namespace
