// The pages' own rules: what each control stores, the ranges a number field keeps, the derived
// choices (power down, speed text, optimisation preset, carrier) and what a store asks of the
// application.
#include "app/dialogs/owner_draw_combo.h"
#include "app/dialogs/pref_page_compiler.h"
#include "app/dialogs/pref_page_controller.h"
#include "app/dialogs/pref_page_editor.h"
#include "app/dialogs/pref_page_folders.h"
#include "app/dialogs/pref_page_misc.h"
#include "app/dialogs/pref_page_rcx_comms.h"
#include "core/platform_model.h"
#include "core/view_services.h"
#include "platform/modal.h"
#include "preferences_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The platform is set before the sheet opens, since the pages load their values from the settings
// at that point. For the same reason a test that changes theSettings directly opens a second sheet
// of its own to see the effect.
class PrefPagesTest : public PreferencesFixture {
  protected:
    void SetUp() override {
        PreferencesFixture::SetUp();
        Given(PLATFORM_RCX, 1);
        Open();
    }
};

TEST_F(PrefPagesTest, PowerDownShowsTheNearestDelayAndStoresItsMinutes) {
    // A delay that is not in the list shows the next longer entry: 3 shows 5 minutes, 7 shows 10
    // and 31 shows 60. 1000 lies beyond the last delay and shows that one. A negative value shows
    // as "Do not update".
    struct Row {
        int32_t nStored;
        const char* pszShown;
    } const rows[] = {{0, "Never"},      {-5, "Do not update"}, {2, " 2 Minutes"},   {3, " 5 Minutes"},
                      {7, "10 Minutes"}, {31, "60 Minutes"},    {1000, "60 Minutes"}};
    for (const Row& row : rows) {
        theSettings.PowerDown = row.nStored;
        PreferencesSheet fresh(&host);
        fresh.ActivatePage(fresh.Open());
        EXPECT_EQ(row.pszShown, fresh.GetPlatformPage()->m_powerDownList.GetSelectedText()) << row.nStored;
    }
    // The list index is not the number of minutes: index 4 stores 30, and index 6 stores -1, one
    // of the negative values that mean no update.
    struct Store {
        int nIndex;
        int32_t nMinutes;
    } const stores[] = {{0, 0}, {6, -1}, {4, 30}};
    for (const Store& s : stores) {
        PreferencesSheet fresh(&host);
        fresh.ActivatePage(fresh.Open());
        fresh.GetPlatformPage()->SetControlValue(IDC_PREF_POWER_DOWN, s.nIndex);
        fresh.ApplyAll();
        EXPECT_EQ(s.nMinutes, theSettings.PowerDown);
    }
}

TEST_F(PrefPagesTest, RcxPortListOffersTheTowersFirstAndKeepsAStoredPortThatIsAbsent) {
    PlatformPage& page = *sheet.GetPlatformPage();
    std::vector<std::string> texts;
    for (const PrefComboItem& item : page.ComboItems(IDC_PREF_RCX_PORT))
        texts.push_back(item.strText);
    EXPECT_EQ((std::vector<std::string>{"USB Tower 1", "USB Tower 2", "ttyUSB0", "ttyS0"}), texts);

    // A stored port that is not in the list leaves the control without a selection, -1. Applying
    // the sheet then has to keep the stored path, or a tower unplugged for a moment would lose its
    // setting.
    theSettings.RCXCommPort = "/dev/ttyUSB7";
    PreferencesSheet fresh(&host);
    fresh.ActivatePage(fresh.Open());
    EXPECT_EQ(-1, fresh.GetPlatformPage()->ControlValue(IDC_PREF_RCX_PORT));
    fresh.ApplyAll();
    EXPECT_EQ("/dev/ttyUSB7", theSettings.RCXCommPort);

    PreferencesSheet again(&host);
    again.ActivatePage(again.Open());
    // Index 1 is "USB Tower 2" in the list above. What gets stored is the item's device path, not
    // the text shown.
    again.GetPlatformPage()->SetControlValue(IDC_PREF_RCX_PORT, 1);
    again.ApplyAll();
    EXPECT_EQ("\\\\.\\LEGOTOWER2", theSettings.RCXCommPort);
}

TEST_F(PrefPagesTest, ATypedDevicePathBecomesTheRcxPort) {
    // Typed text is taken if, with its outer spaces removed, it is a device path or the text of a
    // listed port. The path need not be in the list, as /dev/pts/7 shows. A refused text leaves
    // the stored /dev/ttyS0 in place.
    struct {
        const char* pszTyped;
        bool bTaken;
        const char* pszStored;
    } const rows[] = {
        {"/dev/pts/7", true, "/dev/pts/7"},
        {"  /dev/rfcomm3 ", true, "/dev/rfcomm3"},
        {"USB Tower 2", true, "\\\\.\\LEGOTOWER2"},
        {"tower", false, "/dev/ttyS0"},
        {"", false, "/dev/ttyS0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszTyped);
        theSettings.RCXCommPort = "/dev/ttyS0";
        PreferencesSheet fresh(&host);
        fresh.ActivatePage(fresh.Open());
        PlatformPage& page = *fresh.GetPlatformPage();
        EXPECT_EQ(row.bTaken, page.SetControlText(IDC_PREF_RCX_PORT, row.pszTyped));
        if (row.bTaken) {
            EXPECT_EQ(row.pszStored, page.m_rcxPortList.GetComboSelectionText()) << "the list shows the port";
        }
        fresh.ApplyAll();
        EXPECT_EQ(row.pszStored, theSettings.RCXCommPort);
    }
}

TEST_F(PrefPagesTest, SameRowWithOtherFeaturesSwitchesFeaturesOnly) {
    Given(PLATFORM_NXT, 3);
    // Mask 0x10 makes this the Ferrowin row, while 33012 is the NXT row with mask 9. Both rows
    // have the same platform type, so the page does not count as modified, yet applying still has
    // to store the mask and rebuild the menus.
    SetFeatureMask(0x10);
    PreferencesSheet fresh(&host);
    fresh.ActivatePage(fresh.Open());
    PlatformPage& page = *fresh.GetPlatformPage();
    EXPECT_EQ("Ferrowin (NXT)", page.m_platformList.GetSelectedText());
    page.SetControlValue(IDC_PREF_PLATFORM, 33012);
    EXPECT_FALSE(page.IsModified()) << "the platform itself did not change";
    fresh.ApplyAll();
    EXPECT_EQ(PLATFORM_NXT, GetPlatformType());
    EXPECT_EQ(9, theSettings.FeatureType);
    EXPECT_EQ(1, host.nMenuRebuilds);
}

TEST_F(PrefPagesTest, AtTheBasicLevelThePlatformGoesToNxtAndBack) {
    struct {
        int nFrom;
        int32_t nCommand;
        int nTo;
    } const steps[] = {{PLATFORM_RCX, 33012, PLATFORM_NXT},
                       {PLATFORM_NXT, 33011, PLATFORM_RCX},
                       {PLATFORM_RCX, 33013, PLATFORM_TETRIX}};
    for (const auto& step : steps) {
        // Each step sets its own starting platform, so no step depends on the result of the one
        // before. The sheet is opened after that and hides the fixture's sheet of the same name.
        Given(step.nFrom, 0);
        PreferencesSheet sheet(&host);
        sheet.ActivatePage(sheet.Open());
        PlatformPage& page = *sheet.GetPlatformPage();
        page.SetControlValue(IDC_PREF_PLATFORM, step.nCommand);
        EXPECT_EQ(step.nCommand, page.m_platformList.GetSelectedItemData()) << step.nCommand << " is offered";
        sheet.ApplyAll();
        EXPECT_EQ(step.nTo, GetPlatformType()) << step.nCommand;
    }
}

TEST_F(PrefPagesTest, OwnerDrawComboSelectionAndDropDownHeight) {
    COwnerDrawCombo combo;
    // Selecting in an empty list fails and leaves the index at -1.
    EXPECT_FALSE(combo.SelectByItemData(3));
    EXPECT_EQ(-1, combo.GetCurSel());
    for (int i = 0; i < 12; ++i)
        combo.AddItem("item", 10 + i);
    // Twelve items are all shown. One more does not add a row but cuts the height to 7 rows, with
    // the rest reached by scrolling.
    EXPECT_EQ(12, combo.DropDownRows());
    combo.AddItem("item", 99);
    EXPECT_EQ(7, combo.DropDownRows());
    EXPECT_TRUE(combo.SelectByItemData(99));
    EXPECT_EQ(12, combo.GetCurSel());
    // A search that finds nothing also clears the earlier selection, here index 12.
    EXPECT_FALSE(combo.SelectByItemData(5));
    EXPECT_EQ(-1, combo.GetCurSel()) << "no fallback to the first item";
    EXPECT_EQ(-1, combo.GetSelectedItemData());
    // Thirteen items have the indexes 0 to 12, so 13 is one past the end and gives an empty text
    // instead of a failure.
    EXPECT_EQ("", combo.GetItemText(13));

    CPortComboBox ports;
    // More ports than the list takes: those beyond kMaxPorts are dropped, and the first ones stay
    // selectable.
    for (int i = 0; i < 25; ++i)
        ports.AddPort("p", "/dev/ttyS" + std::to_string(i));
    EXPECT_EQ(CPortComboBox::kMaxPorts, ports.GetCount());
    // Paths are compared with their case, since device names on Linux differ by it.
    EXPECT_FALSE(ports.SelectByPath("/DEV/TTYS1"));
    EXPECT_TRUE(ports.SelectByPath("/dev/ttyS1"));
    EXPECT_EQ("/dev/ttyS1", ports.GetComboSelectionText());
}

// Records what the combo asks of its target. The paths are kept in call order, so a repeated load
// would show as an extra entry; of the counter only the latest text is kept.
class CRecordingPictureTarget : public IPictureComboTarget {
  public:
    void LoadPicture(const std::string& strPath) override { loaded.push_back(strPath); }
    void SetChangeCounterText(const std::string& strText) override { strCounter = strText; }
    std::vector<std::string> loaded;
    std::string strCounter;
};

// Maps item data to a picture path: 2 gives "./Pics/2.jpg", and 0, the entry for nothing chosen,
// has no picture.
std::string PictureOf(void*, int32_t nData) {
    return nData == 0 ? "" : "./Pics/" + std::to_string(nData) + ".jpg";
}

TEST_F(PrefPagesTest, PictureListShowsThePictureOfTheHighlightedItemOnce) {
    CPictureCombo combo;
    CRecordingPictureTarget target;
    combo.SetPictureSource(&PictureOf, nullptr, &target);
    combo.AddItem("", 0);
    combo.AddItem("Touch", 1);
    combo.AddItem("Light", 2);
    // Two different cases: an item whose text is empty is drawn as "No Item Selected", while index
    // -1, no item at all, reads "No Selection".
    EXPECT_EQ("No Item Selected", combo.GetDrawText(0));
    EXPECT_EQ("No Selection", combo.GetItemText(-1));
    // Highlighting index 1 again must not load its picture again. SelectByItemData(2) loads one
    // just as a highlight does, so three calls give two loads and a counter of 2.
    combo.OnHighlight(1);
    combo.OnHighlight(1);
    EXPECT_TRUE(combo.SelectByItemData(2));
    EXPECT_EQ((std::vector<std::string>{"./Pics/1.jpg", "./Pics/2.jpg"}), target.loaded);
    EXPECT_EQ("2", target.strCounter);
    EXPECT_EQ(2, combo.PictureChanges());
    EXPECT_FALSE(combo.SelectByItemData(7)) << "no item has it";
    EXPECT_EQ(-1, combo.GetCurSel());
}

TEST_F(PrefPagesTest, RcxPageDefaultProgramAndRanges) {
    auto& rcx = Page<RcxPage>(1);
    // The program buttons have consecutive ids, so + 2 reaches the third one. Programs are stored
    // counting from 0, which makes "Program 3" a 2.
    rcx.SetControlValue(IDC_PREF_PROGRAM_1 + 2, 1); // "Program 3"
    Ok();
    EXPECT_EQ(2, theSettings.ProgramNumber);
    EXPECT_EQ("2", IniValue("Compiler", "ProgramNumber"));
}

TEST_F(PrefPagesTest, NumberFieldsRefuseValuesOutsideTheirRange) {
    // nSlot is the page's position in the sheet. The limits themselves are accepted, such as 0 for
    // 0 to 5000 and -1 for -1 to 100, while one step outside is refused, and so is a number
    // followed by letters. An accepted text leaves the message empty.
    struct Row {
        int nSlot;
        int nId;
        const char* pszText;
        bool bAccepted;
        const char* pszMessage;
    } const rows[] = {
        {10, IDC_PREF_POLLING_DELAY, "5001", false, "Please enter an integer between 0 and 5000."},
        {10, IDC_PREF_POLLING_DELAY, "0", true, ""},
        {10, IDC_PREF_POLLING_DELAY, "12x", false, "Please enter an integer between 0 and 5000."},
        {3, IDC_PREF_SERVO_UPDATE_INTERVAL, "-1", true, ""},
        {3, IDC_PREF_SERVO_UPDATE_INTERVAL, "-2", false, "Please enter an integer between -1 and 100."},
        {1, IDC_PREF_SHUTDOWN_VOLTAGE, "5999", false, "Please enter an integer between 6000 and 10000."},
        {12, IDC_PREF_TAB_SIZE, "0", false, "Please enter an integer between 1 and 15."},
        {12, IDC_PREF_TAB_SIZE, "15", true, ""},
        {7, IDC_PREF_CARRIER_KHZ, "100", false, "Please enter an integer between 30 and 99."},
        {2, IDC_PREF_BT_STREAM_SWITCH_DELAY, "2", false, "Please enter an integer between 3 and 255."},
    };
    for (const Row& row : rows) {
        PreferencePage& page = *sheet.Page(row.nSlot);
        // Read before the attempt, because a refused text must leave the field exactly as it was.
        std::string strBefore = page.ControlTextValue(row.nId);
        std::string strError;
        page.SetControlText(row.nId, row.pszText, &strError);
        EXPECT_EQ(row.pszMessage, strError) << row.nId << " " << row.pszText;
        if (!row.bAccepted)
            EXPECT_EQ(strBefore, page.ControlTextValue(row.nId));
        else
            EXPECT_EQ(row.pszText, page.ControlTextValue(row.nId));
    }
}

TEST_F(PrefPagesTest, SpeedTexts) {
    // Sending without complements doubles the speed of the rate. Index 2 alone gives 4 times, with
    // it 8 times; index 1 with it gives 2 x 2 = 4. Index 0 alone is normal speed and has no text,
    // and neither has 12, which is not a known rate.
    struct Row {
        int nBaud;
        bool bNoComplements;
        const char* pszText;
    } const rows[] = {
        {0, false, ""},
        {0, true, "Messaging at twice normal speed"},
        {1, true, "Messaging at four times normal speed"},
        {2, false, "Messaging at four times normal speed"},
        {2, true, "Messaging at eight times normal speed"},
        {4, false, "Messaging at 16 times normal speed"},
        {6, false, "Messaging at 48 times normal speed"},
        {12, false, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.pszText, RcxSpeedText(row.nBaud, row.bNoComplements)) << row.nBaud;
}

TEST_F(PrefPagesTest, RcxCommunicationsLoadsClampedAndTheFastButtonStoresItsIndex) {
    // Both values are outside their choices and are corrected in different ways: 12 falls back to
    // 2400 baud, not to the fastest rate, while 7 becomes the long range, which is stored as 2.
    theSettings.BaudRate = 12;
    theSettings.USBTransmitRange = 7;
    PreferencesSheet fresh(&host);
    fresh.Open();
    auto& page = *static_cast<RcxCommunicationsPage*>(fresh.Page(7));
    EXPECT_EQ(1, page.ControlValue(IDC_PREF_BAUD_2400));
    EXPECT_EQ(1, page.ControlValue(IDC_PREF_TOWER_RANGE_LONG));

    page.SetControlValue(IDC_PREF_BAUD_115K, 1);
    EXPECT_TRUE(page.IsModified());
    // The speed text depends on the rate, so the click has to ask for a refresh of the page as
    // well as mark it modified.
    EXPECT_TRUE(page.TakeRefreshRequest());
    EXPECT_EQ(RcxSpeedText(6, theSettings.FastMessaging != 0), page.ControlText(IDC_PREF_SPEED_TEXT));
    fresh.ApplyAll();
    // The setting holds the rate's index, not the baud rate. Index 6 is 115200 baud, 48 times
    // 2400, which agrees with the speed text for 6.
    EXPECT_EQ(6, theSettings.BaudRate);
    EXPECT_EQ(2, theSettings.USBTransmitRange);
}

TEST_F(PrefPagesTest, CarrierFrequencyAndItsChoice) {
    auto& page = Page<RcxCommunicationsPage>(7);
    EXPECT_EQ(1, page.ControlValue(IDC_PREF_CARRIER_38)) << "the default";
    page.OnFocus(IDC_PREF_CARRIER_KHZ);
    // 50 belongs to neither the 38 nor the 76 button, so the custom choice becomes ticked.
    page.SetControlText(IDC_PREF_CARRIER_KHZ, "50");
    EXPECT_EQ(1, page.ControlValue(IDC_PREF_CARRIER_CUSTOM));
    // The link works in the other direction too: a fixed choice writes its frequency into the
    // field.
    page.SetControlValue(IDC_PREF_CARRIER_76, 1);
    EXPECT_EQ("76", page.ControlTextValue(IDC_PREF_CARRIER_KHZ));
    page.OnFocus(IDC_PREF_CARRIER_KHZ);
    page.SetControlText(IDC_PREF_CARRIER_KHZ, "76"); // left unchanged: the choice follows the frequency again
    EXPECT_EQ(1, page.ControlValue(IDC_PREF_CARRIER_76));
    Ok();
    EXPECT_EQ(76, theSettings.sUsbCxrFrequency);
}

TEST_F(PrefPagesTest, ReleaseTicksAllEightThenOneBoxMakesItCustom) {
    auto& page = Page<CompilerPage>(8);
    EXPECT_EQ(1, page.ControlValue(IDC_PREF_PRESET_DEBUGGER)) << "the defaults are the Debugger preset";
    page.SetControlValue(IDC_PREF_PRESET_RELEASE, 1);
    for (int nId : {IDC_PREF_ELIMINATE_NOOPS, IDC_PREF_ELIMINATE_COMMENTS, IDC_PREF_ELIMINATE_DEAD_CODE,
                    IDC_PREF_ELIMINATE_ARITHMETIC, IDC_PREF_OPTIMIZE_JUMPS, IDC_PREF_ELIMINATE_DOUBLE_JUMPS,
                    IDC_PREF_COLLAPSE_TRINARY, IDC_PREF_REORDER_CODE})
        EXPECT_EQ(1, page.ControlValue(nId)) << nId;
    // The bounds check is not one of the eight optimisations, and the release preset leaves it
    // off.
    EXPECT_EQ(0, page.ControlValue(IDC_PREF_ARRAY_BOUNDS_CHECK));
    page.SetControlValue(IDC_PREF_OPTIMIZE_JUMPS, 0);
    EXPECT_EQ(1, page.ControlValue(IDC_PREF_PRESET_CUSTOM));
    // Copying the whole structure lets one comparison cover each flag without naming it. Custom
    // only says that the boxes match no preset, so choosing it must leave them alone.
    COptimizationFlags before = page.m_opt;
    page.SetControlValue(IDC_PREF_PRESET_CUSTOM, 1);
    EXPECT_EQ(0, std::memcmp(&before, &page.m_opt, sizeof before)) << "Custom changes no flag";
    Ok();
    // The level stored for Custom is 2. The boxes are stored one by one beside it, so the jump
    // flag is off while the others from the release preset stay on.
    EXPECT_EQ(2, theSettings.nOptimizationLevel);
    EXPECT_EQ(0, theSettings.OptimizeJumps);
    EXPECT_EQ(1, theSettings.EliminateUnnecessaryArithmetic);
}

TEST_F(PrefPagesTest, SymbolDisplayChangeRefreshesTheSymbolWindowsOnce) {
    auto& page = Page<CompilerPage>(8);
    page.SetControlValue(IDC_PREF_SYMBOLS_ALL_SYSTEM, 1);
    sheet.ApplyAll();
    // The second apply finds nothing new to store, so the refresh count must stay at 1.
    sheet.ApplyAll();
    EXPECT_EQ(1, host.nSymbolRefreshes);
    EXPECT_EQ(3, theSettings.ViewIncludeSymbols);
}

TEST_F(PrefPagesTest, InvertedWarningBox) {
    auto& page = Page<CompilerWarningsPage>(9);
    // Box and setting have opposite senses: 1 means the variables are ignored, which shows as an
    // unticked warning box, and ticking it stores 0.
    EXPECT_EQ(1, theSettings.IgnoreUnrefencedVariablesInIncludeFiles);
    EXPECT_EQ(0, page.ControlValue(IDC_PREF_WARN_UNREFERENCED_INCLUDE_VARIABLES));
    page.SetControlValue(IDC_PREF_WARN_UNREFERENCED_INCLUDE_VARIABLES, 1);
    Ok();
    EXPECT_EQ(0, theSettings.IgnoreUnrefencedVariablesInIncludeFiles);
}

TEST_F(PrefPagesTest, InternalAndEnvironmentClicksMarkModifiedEvenWhenClickedBack) {
    auto& internal = Page<InternalPage>(13);
    // The two pages follow different rules. The internal page is marked modified by the click
    // itself, so switching on and off again leaves the mark. The help page compares with the value
    // it holds, so setting 0 over 0 is no change.
    internal.SetControlValue(IDC_PREF_TRACE_SCANNER, 1);
    internal.SetControlValue(IDC_PREF_TRACE_SCANNER, 0);
    EXPECT_TRUE(internal.IsModified());
    auto& intrinsic = Page<IntrinsicHelpPage>(11);
    intrinsic.SetControlValue(IDC_PREF_HELP_WINDOW, 0);
    EXPECT_FALSE(intrinsic.IsModified()) << "update-if-changed";
}

TEST_F(PrefPagesTest, TraceLevelGoesToTheOpenLinkAndSuperUserRebuildsTheMenusOnce) {
    // Changes on two pages wait in their controls until ApplyAll stores both.
    Page<InternalPage>(13).SetControlValue(IDC_PREF_TRACE_CHARACTERS, 1);
    Page<EnvironmentPage>(14).SetControlValue(IDC_PREF_SUPER_USER_LEVEL, 1);
    sheet.ApplyAll();
    sheet.ApplyAll();
    // Comparing the whole vector checks the value and the count together: level 3 was sent, and
    // sent once, although the sheet was applied twice.
    EXPECT_EQ(std::vector<int>{3}, host.traceLevels);
    EXPECT_EQ(1, host.nMenuRebuilds);
    EXPECT_EQ(3, theSettings.bTraceTowerMessages);
    EXPECT_EQ(1, theSettings.EnableSuperUserMenuLevel);
}

TEST_F(PrefPagesTest, EnvironmentSpareFlagIsStoredUnderTheEmptyKey) {
    Page<EnvironmentPage>(14).SetControlValue(IDC_PREF_SPARE_INTERNAL_FLAG, 1);
    Ok();
    EXPECT_EQ("1", IniValue("RCXBrickOptions", ""));
}

TEST_F(PrefPagesTest, EditorFontLabelAndWhatAStoreAsksOfTheFrame) {
    auto& page = Page<EditorPage>(12);
    EXPECT_EQ("Font for all text: Courier New,  10 pt", page.ControlText(IDC_PREF_FONT_LABEL));
    // Handing back the face, size and colour the page already holds is no change, so the call
    // answers false and the page stays unmodified.
    EXPECT_FALSE(page.TakeChosenFont(1, page.m_strFontFace, page.m_nFontSize, page.m_anColours[1]));
    EXPECT_FALSE(page.IsModified());
    // Only the colour differs here. Index 1 is the colour that is stored as theSettings.Comments.
    EXPECT_TRUE(page.TakeChosenFont(1, page.m_strFontFace, page.m_nFontSize, 0x123456));
    sheet.ApplyAll();
    EXPECT_EQ(0x123456, theSettings.Comments);
    EXPECT_EQ(0, host.nFontApplies) << "a colour alone does not re-apply the font";
    // Face and size are shared by all texts, so a choice made for index 0 changes the one stored
    // font, and this time the frame is asked to apply it.
    page.TakeChosenFont(0, "DejaVu Sans Mono", 12, page.m_anColours[0]);
    sheet.ApplyAll();
    EXPECT_EQ(1, host.nFontApplies);
    EXPECT_EQ("DejaVu Sans Mono", theSettings.FontName);
    EXPECT_EQ(12, theSettings.FontSize);
}

// Answers at once in place of a font dialog: it fills in all three values and returns true, as
// closing with OK would.
bool ChooseGreenCourier(std::string& strFace, int32_t& nSize, int32_t& nColour) {
    strFace = "Courier";
    nSize = 11;
    nColour = 0x00FF00;
    return true;
}
// Returns false and leaves its arguments untouched, as a cancelled dialog would.
bool CancelChooser(std::string&, int32_t&, int32_t&) {
    return false;
}

TEST_F(PrefPagesTest, ClickingASampleOpensTheChooserForItsColour) {
    auto& page = Page<EditorPage>(12);
    // Cancel is tried first, while the page is still unmodified. After an accepted choice
    // IsModified could no longer show that cancelling changes nothing.
    SetEditorFontChooser(&CancelChooser);
    page.OnButton(IDC_PREF_SAMPLE_OPERATORS);
    EXPECT_FALSE(page.IsModified());
    SetEditorFontChooser(&ChooseGreenCourier);
    page.OnButton(IDC_PREF_SAMPLE_OPERATORS);
    // The chooser is shared by the whole program and not owned by this page, so it is taken out
    // before later tests run.
    SetEditorFontChooser(nullptr);
    EXPECT_TRUE(page.IsModified());
    // The operators sample changes colour index 3 only, while the chosen face and size go into the
    // label for all texts.
    EXPECT_EQ(0x00FF00, page.m_anColours[3]);
    EXPECT_EQ("Font for all text: Courier,  11 pt", page.ControlText(IDC_PREF_FONT_LABEL));
    Ok();
    EXPECT_EQ(0x00FF00, theSettings.Operators);
    EXPECT_EQ(1, host.nFontApplies);
}

TEST_F(PrefPagesTest, EnterIsKeptFromTheDefaultButtonOnlyInRegisteredFields) {
    // Whether Enter is kept depends on the control and not on its page: slot 4 keeps it for the
    // source folder but not for the RTTTL file.
    struct Row {
        int nSlot;
        int nFocus;
        bool bSwallowed;
    } const rows[] = {{10, IDC_PREF_POLLING_DELAY, true},      {10, IDC_PREF_CONTINUOUS_POLLING, false},
                      {4, IDC_PREF_SOURCE_DIR, true},          {4, IDC_PREF_RTTTL_FILE, false},
                      {3, IDC_PREF_COMPETITION_MAILBOX, true}, {3, IDC_PREF_MAX_MOTOR_CONTROLLERS, false},
                      {7, IDC_PREF_CARRIER_KHZ, true},         {12, IDC_PREF_RECENT_FILES, true}};
    for (const Row& row : rows)
        EXPECT_EQ(row.bSwallowed, sheet.Page(row.nSlot)->SwallowsEnter(row.nFocus)) << row.nFocus;
}

TEST_F(PrefPagesTest, FolderPagesShowRelativeOrAbsolutePathsAndBrowseKeepsAnUnchangedChoice) {
    auto& rcxDirs = Page<FolderPage>(5);
    std::string strShown = rcxDirs.ControlTextValue(IDC_PREF_FAST_LOADER_2400);
    EXPECT_EQ(m_folder.Path() + "/Firmware/2400.mot", strShown);
    Ok();
    EXPECT_EQ("<absent>", IniValue("FileDirectories", "FastLoadFW2400FileName"))
        << "stored back as the default";

    Open();
    // The hook answers dialogs from a queue in the order pushed, so an answer has to be pushed
    // before the button that opens its dialog is pressed.
    platform::CScriptedModalHook script;
    platform::ModalAnswer same;
    same.nResult = IDOK;
    // The user confirms the file that is already shown, which must not mark the page as modified.
    same.strPath = strShown;
    script.Push(same);
    rcxDirs.OnButton(IDC_PREF_FAST_LOADER_2400_BROWSE);
    EXPECT_FALSE(rcxDirs.IsModified());
    // After a cancel the field keeps its path.
    script.PushResult(IDCANCEL);
    rcxDirs.OnButton(IDC_PREF_FAST_LOADER_2400_BROWSE);
    EXPECT_EQ(strShown, rcxDirs.ControlTextValue(IDC_PREF_FAST_LOADER_2400));
    // Copied from the first answer, so that it also closes with OK; only the path differs.
    platform::ModalAnswer other = same;
    other.strPath = m_folder.Path() + "/Firmware/other.mot";
    script.Push(other);
    rcxDirs.OnButton(IDC_PREF_FAST_LOADER_2400_BROWSE);
    EXPECT_TRUE(rcxDirs.IsModified());
    Ok();
    // A file below the test folder is stored relative to it, with "." in place of the folder's
    // path, although the dialog returned the full path.
    EXPECT_EQ("./Firmware/other.mot", IniValue("FileDirectories", "FastLoadFW2400FileName"));
}

TEST_F(PrefPagesTest, DontShowAgainBoxIsTrueOnlyWhenTickedAndClosedWithOk) {
    struct Row {
        int nResult;
        bool bChecked;
        int nExpected;
    } const rows[] = {{IDOK, true, 1}, {IDOK, false, 0}, {IDCANCEL, true, 0}, {IDCANCEL, false, 0}};
    platform::CScriptedModalHook script;
    for (const Row& row : rows) {
        platform::ModalAnswer answer;
        answer.nResult = row.nResult;
        answer.bChecked = row.bChecked;
        // One answer for each call, queued just before the message is shown.
        script.Push(answer);
        EXPECT_EQ(row.nExpected, ShowDontShowAgainMessage("Note")) << row.nResult << " " << row.bChecked;
    }
    // Four rows must have opened four dialogs. This is an ASSERT because the next line reads the
    // first request, which must exist.
    ASSERT_EQ(4u, script.Requests().size());
    EXPECT_EQ("Do Not Show Message Again", script.Requests()[0].strCheckBox);
}

} // namespace
