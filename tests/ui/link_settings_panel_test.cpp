// The RCX link test window's settings panel, opened from "Test Message Link" against the simulated
// RCX on a pseudo-terminal: each control goes into the settings in memory (or only to the link and
// the robot), "Save Parms" makes the panel's values last, and Cancel and "Restore Parms" bring back
// what the store holds for the panel's own keys and nothing else.
#include "core/settings.h"
#include "sim/rcx_sim.h"
#include "tools/link_tool_views.h"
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
    EXPECT_FALSE(Enabled(1192)) << "Save Parms before a change";
    EXPECT_FALSE(Enabled(1193)) << "Restore Parms before a change";
    // Connected over a serial port: the link and robot controls are live, the USB tower's are not,
    // and the parity is never chosen here.
    for (int nId : {1084, 1064, 1074, 1100, 1065, 1067, 1206, 1227})
        EXPECT_TRUE(Enabled(nId)) << nId;
    for (int nId : {1175, 1174, 1176, 1195, 1196, 1159, 1160, 1069, 1068, 1077, 1070, 1071, 1072})
        EXPECT_FALSE(Enabled(nId)) << nId;
    EXPECT_TRUE(Control<wxRadioButton>(1069)->GetValue()) << "38 KHz from the stored carrier";
    EXPECT_EQ("3", Control<wxTextCtrl>(1206)->GetValue());

    const int nVolumeWritesBefore = int(robot.Messages().size());
    const ControlRow rows[] = {
        {"RCX range Long", [](LinkSettingsPanel& t) { t.Click(1067); }, "LongRange",
         [] { return int(theSettings.LongRange); }, 1},
        {"insert preamble", [](LinkSettingsPanel& t) { t.Click(1081); }, "AutoInsertPreambleForRobustness",
         [] { return int(theSettings.AutoInsertPreambleForRobustness); }, 1},
        {"preamble 5", [](LinkSettingsPanel& t) { t.Type(1206, "5"); }, "PreambleSize",
         [] { return int(theSettings.PreambleSize); }, 5},
        {"inter-char 20", [](LinkSettingsPanel& t) { t.Type(1227, "20"); }, "InterCharTimeout",
         [] { return int(theSettings.InterCharTimeout); }, 20},
        {"tower range Long", [](LinkSettingsPanel& t) { t.Click(1176); }, "USBTransmitRange",
         [] { return int(theSettings.USBTransmitRange); }, 2},
        {"complement off", [](LinkSettingsPanel& t) { t.Click(1100); }, nullptr,
         [] { return int(theSettings.FastMessaging); }, 1},
        {"carrier 76 typed", [](LinkSettingsPanel& t) { t.Type(1160, "76"); }, nullptr,
         [] { return int(theSettings.sUsbCxrFrequency); }, 38},
        {"first-char time-out", [](LinkSettingsPanel& t) { t.Type(1195, "40"); }, nullptr,
         [] { return int(theSettings.USBFirstCharTimeout); }, 0},
    };
    for (const ControlRow& row : rows) {
        row.fnChange(*this);
        EXPECT_EQ(row.nExpected, row.fnMemory()) << row.pszWhat;
        if (row.pszKey) {
            EXPECT_NE(std::to_string(row.nExpected), app.StoredSetting("Communications", row.pszKey))
                << row.pszWhat << ": only Save Parms writes the store";
        }
        EXPECT_TRUE(Enabled(1192)) << row.pszWhat;
        EXPECT_TRUE(Enabled(1193)) << row.pszWhat;
    }
    // Typed 76 is "Custom", not "76 Khz"; the robot heard the preamble and the long range.
    EXPECT_TRUE(Control<wxRadioButton>(1077)->GetValue());
    EXPECT_EQ(1, pWindow->nRcxRange);
    EXPECT_EQ(40, pWindow->anTimeouts[0]);

    // The blip volume reaches the robot when the slider moves, once.
    Slide(1211, 12);
    EXPECT_EQ(12, robot.GetValue(24, 30));
    EXPECT_GT(int(robot.Messages().size()), nVolumeWritesBefore);

    // A value out of range is refused with a message and the field keeps its value.
    app.Modal().Clear();
    Type(1206, "11");
    ASSERT_FALSE(app.Modal().Texts().empty());
    EXPECT_EQ("Please enter a number from 0 to 10.", app.Modal().Texts().back().substr(0, 35));
    EXPECT_EQ(5, pWindow->nPreambleLength);
    EXPECT_EQ("5", Control<wxTextCtrl>(1206)->GetValue());

    // Help opens the window's page from the documentation folder.
    app.InstallFile("Veltra Documentation/TestInfraredLinkDisplay.htm",
                    "<html><body><h2>Link test</h2></body></html>");
    ASSERT_TRUE(pWindow->GetView()->FindWindow(1200)->IsShown());
    Press(1200);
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
    Type(1206, "6");
    Click(1067);
    Press(1192); // "Save Parms"
    EXPECT_EQ("6", app.StoredSetting("Communications", "PreambleSize"));
    EXPECT_EQ("1", app.StoredSetting("Communications", "LongRange"));
    EXPECT_FALSE(Enabled(1192));

    // Changed again, then "Restore Parms": the saved values are back in memory and on screen,
    // and a setting the panel does not own keeps its value in memory.
    Type(1206, "9");
    Type(1227, "25");
    theSettings.MaxOpcodesPerTimeslice = 66;
    Press(1193);
    EXPECT_EQ(6, theSettings.PreambleSize);
    EXPECT_EQ(15, theSettings.InterCharTimeout);
    EXPECT_EQ(1, theSettings.LongRange);
    EXPECT_EQ(66, theSettings.MaxOpcodesPerTimeslice);
    EXPECT_EQ("6", Control<wxTextCtrl>(1206)->GetValue());
    EXPECT_EQ("15", Control<wxTextCtrl>(1227)->GetValue());
    EXPECT_TRUE(Control<wxRadioButton>(1067)->GetValue());
    EXPECT_FALSE(Enabled(1192));

    // Closing without saving leaves the store as it was and reloads it into memory.
    Type(1206, "2");
    pWindow->GetView()->Close();
    app.Pump();
    EXPECT_EQ(nullptr, GetActiveCommWindowDlg());
    EXPECT_EQ(6, theSettings.PreambleSize);
    EXPECT_EQ("6", app.StoredSetting("Communications", "PreambleSize"));
}

} // namespace
