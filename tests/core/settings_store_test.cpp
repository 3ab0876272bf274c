// The settings store: the typed accessors' save rules, the load rules of the walk, the version
// upgrade in both stores, the platform type across runs, the single-key setters and the reads of
// other threads.
#include "core/platform_model.h"
#include "core/settings_keys.h"
#include "core/text_line.h"
#include "settings_test_support.h"

#include <atomic>
#include <thread>

namespace {

// Most tests follow one path: UseIni sets up the stored text, StartUp loads it into theSettings,
// the test changes members and saves, and IniValue or IniText shows what the store then holds.
// IniValue answers <absent> for a key that is not there, which is how a deleted key is told from a
// stored value.
class SettingsStoreTest : public SettingsFixture {};

// ---- Accessors ------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, ABooleanBackAtItsDefaultIsDeletedNotWritten) {
    UseIni("");
    StartUp();
    // The default is 1, so 0 has to be stored. Once the member is 1 again the save removes the key
    // instead of writing 1.
    theSettings.AutoSave = 0;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ("0", IniValue("Editor", "AutoSave"));
    theSettings.AutoSave = 1;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ("<absent>", IniValue("Editor", "AutoSave"));
}

TEST_F(SettingsStoreTest, SavingTwiceWritesNothingTheSecondTime) {
    UseIni("");
    StartUp();
    theSettings.TabStops = 4;
    theSettings.RCXCommPort = "/dev/ttyUSB0";
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    // Taken after the first save, which does write. The second save must leave the change count,
    // the text and the file time as they are, so the file is not even rewritten with equal
    // content.
    int nChanges = TheProfileStore().GetChangeCount();
    std::string strText = IniText();
    auto mtime = std::filesystem::last_write_time(IniPath());
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ(nChanges, TheProfileStore().GetChangeCount());
    EXPECT_EQ(strText, IniText());
    EXPECT_EQ(mtime, std::filesystem::last_write_time(IniPath()));
}

TEST_F(SettingsStoreTest, AccessorSaveRules) {
    // The rows follow one order of decisions. A member equal to the stored value changes nothing;
    // otherwise a member at its default deletes the key, and any other value is written. With 5
    // stored and member 0 the two differ and 0 is the default, so the key goes; with 0 stored and
    // member 0 the first rule already ends the matter.
    struct Row {
        const char* pszStored; // ini text of [S] k, null for absent
        int nMember;
        bool bBool;
        const char* pszAfter; // what the store holds afterwards
    } rows[] = {
        {nullptr, 5, false, "5"},       // int differs from default 0: written
        {"5", 0, false, "<absent>"},    // back at its default: deleted
        {"7", 7, false, "7"},           // equal to the stored value: untouched
        {"0", 0, false, "0"},           // a stored default equal to the member stays as it is
        {nullptr, 5, true, "<absent>"}, // bool 5 is true like the default 1: nothing kept
        {"0", 5, true, "<absent>"},     // stored off, member true: deleted, the default is true
        {nullptr, 0, true, "0"},        // bool off against default on: written
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.pszStored ? r.pszStored : "absent") + " member " +
                     std::to_string(r.nMember));
        UseIni(r.pszStored ? std::string("[S]\nk=") + r.pszStored + "\n" : "");
        // The accessor takes its value by reference because the same function also loads into it,
        // so the row's number is copied to a variable first.
        int32_t n = r.nMember;
        if (r.bBool)
            ProfileBool(PROFILE_SAVE, "S", "k", true, n);
        else
            ProfileInt(PROFILE_SAVE, "S", "k", 0, n);
        EXPECT_EQ(r.pszAfter, IniValue("S", "k"));
    }
}

TEST_F(SettingsStoreTest, BooleansLoadAsZeroOrOne) {
    // Any non-zero number loads as 1, so 5 and -1 do not reach the member as they stand. Text
    // without a number, such as abc, counts as 0 and not as the default.
    struct Row {
        const char* pszStored;
        int nLoaded;
    } rows[] = {{"5", 1}, {"-1", 1}, {"0", 0}, {"1", 1}, {"abc", 0}, {"", 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pszStored);
        UseIni(std::string("[Editor]\nAutoSave=") + r.pszStored + "\n");
        // Starts at 7, which is no valid result, so a load that left the variable alone would fail
        // in each row.
        int32_t n = 7;
        ProfileBool(PROFILE_LOAD, "Editor", "AutoSave", true, n);
        EXPECT_EQ(r.nLoaded, n);
    }
}

TEST_F(SettingsStoreTest, ResetDeletesWhatDiffersFromTheDefault) {
    // The stored version 798 keeps the version upgrade out of the test, here and in the other
    // tests that write it.
    UseIni("[Editor]\nTabStops=8\nFontName=Mono\n[Settings]\nLastInstalledIDEVersion=798\n");
    StartUp();
    EXPECT_EQ(8, theSettings.TabStops);
    // A reset works on both sides: the members return to their defaults and the keys leave the
    // store. The installed version is the exception and stays, so the next start does not look
    // like an upgrade.
    SerializeAllSettings(theSettings, PROFILE_RESET);
    EXPECT_EQ(2, theSettings.TabStops);
    EXPECT_EQ("Courier New", theSettings.FontName);
    EXPECT_EQ("<absent>", IniValue("Editor", "TabStops"));
    EXPECT_EQ("<absent>", IniValue("Editor", "FontName"));
    EXPECT_EQ("798", IniValue("Settings", "LastInstalledIDEVersion"));
}

TEST_F(SettingsStoreTest, OncePerSessionFlagIsOnEveryRun) {
    UseIni("[Editor]\nWarnVEXOptimizedDgltSensors=0\n[Settings]\nLastInstalledIDEVersion=798\n");
    StartUp();
    EXPECT_EQ(1, theSettings.WarnVEXOptimizedDgltSensors);
    // The save does store the 0, but a load ignores what is stored and sets 1 again. Switching the
    // warning off therefore lasts until the next load.
    theSettings.WarnVEXOptimizedDgltSensors = 0;
    SerializeWarnVEXOptimizedDgltSensors(PROFILE_SAVE);
    EXPECT_EQ("0", IniValue("Editor", "WarnVEXOptimizedDgltSensors"));
    SerializeWarnVEXOptimizedDgltSensors(PROFILE_LOAD);
    EXPECT_EQ(1, theSettings.WarnVEXOptimizedDgltSensors);
}

// ---- Load rules -----------------------------------------------------------------------------

TEST_F(SettingsStoreTest, LoadRules) {
    // Out-of-range numbers are treated differently per key. bTraceTowerMessages and
    // UseAdvancedMenus go to the nearest limit, so 7 becomes 3 and 3 becomes 2, while a BaudRate
    // outside 0 to 8 falls back to 0. PlatformType keeps 0, 1 and 15 and turns the rest into 1.
    struct Row {
        const char* pszSection;
        const char* pszKey;
        const char* pszStored;
        // FeatureType loses bit value 2, and bit value 8 is set exactly when 16 is not. So 3
        // becomes 1 and then 9, while 26, which is 16 + 8 + 2, becomes 16. UseLastSelectedNxt and
        // ViewIncludeSymbols keep 2 and 3, because they are not reduced to 0 or 1 as AutoSave is.
        int nLoaded;
    } rows[] = {
        {"Internal", "bTraceTowerMessages", "7", 3},
        {"Internal", "bTraceTowerMessages", "-2", 0},
        {"Internal", "bTraceTowerMessages", "2", 2},
        {"Communications", "BaudRate", "9", 0},
        {"Communications", "BaudRate", "-1", 0},
        {"Communications", "BaudRate", "8", 8},
        {"Settings", "UseAdvancedMenus", "3", 2},
        {"Settings", "UseAdvancedMenus", "-1", 0},
        {"Settings", "UseAdvancedMenus", "1", 1},
        {"Settings", "FeatureType", "2", 8},
        {"Settings", "FeatureType", "16", 16},
        {"Settings", "FeatureType", "26", 16},
        {"Settings", "FeatureType", "3", 9},
        {"Settings", "PlatformType", "0", 0},
        {"Settings", "PlatformType", "15", 15},
        {"Settings", "PlatformType", "1", 1},
        {"Settings", "PlatformType", "2", 1},
        {"Settings", "PlatformType", "9", 1},
        {"Settings", "PlatformType", "31", 1},
        {"Settings", "PlatformType", "-5", 1},
        {"Communications", "UseLastSelectedNxt", "2", 2},
        {"Editor", "TabStops", "abc", 0},
        {"Editor", "TabStops", "", 2},
        {"Editor", "TabStops", " 4 ", 4},
        {"Editor", "TabStops", "0x10", 16},
        {"Editor", "AutoSave", "5", 1},
        {"Editor", "Comments", "255", 255},
        {"SymbolTable", "ViewIncludeSymbols", "3", 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.pszSection) + "/" + r.pszKey + "=" + r.pszStored);
        // Rows of the Settings section repeat its header, so these also need the reader to find a
        // key under a second header of the same name.
        UseIni(std::string("[Settings]\nLastInstalledIDEVersion=798\n[") + r.pszSection + "]\n" + r.pszKey +
               "=" + r.pszStored + "\n");
        // Clears what the previous row loaded, so each row is a first start over its own text.
        ResetSettingsForTests();
        StartUp();
        const SettingsKey* pKey = FindSettingsKey(r.pszSection, r.pszKey);
        // The next line dereferences the pointer, so a mistyped row has to end the test here.
        ASSERT_NE(nullptr, pKey);
        EXPECT_EQ(r.nLoaded, *pKey->pfnInt(theSettings));
    }
}

TEST_F(SettingsStoreTest, ClampedMembersAreSavedClamped) {
    UseIni("");
    StartUp();
    // A save applies the load limits to the members before it compares them with the store. Here
    // -2 and 12 both become 0, the default, so no key is written; the later 9 is stored as 3.
    theSettings.bTraceTowerMessages = -2;
    theSettings.BaudRate = 12;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ(0, theSettings.bTraceTowerMessages);
    EXPECT_EQ(0, theSettings.BaudRate);
    EXPECT_EQ("<absent>", IniValue("Internal", "bTraceTowerMessages"));
    EXPECT_EQ("<absent>", IniValue("Communications", "BaudRate"));
    theSettings.bTraceTowerMessages = 9;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ("3", IniValue("Internal", "bTraceTowerMessages"));
}

TEST_F(SettingsStoreTest, ServoMotorControllerTextRoundTrips) {
    UseIni("[Settings]\nLastInstalledIDEVersion=798\n[Editor]\nServoMotorController=1,-2,3\n");
    StartUp();
    EXPECT_EQ(1, theSettings.ServoMotorController[0]);
    EXPECT_EQ(-2, theSettings.ServoMotorController[1]);
    EXPECT_EQ(3, theSettings.ServoMotorController[2]);
    EXPECT_EQ(0, theSettings.ServoMotorController[3]);
    // A shorter list leaves the remaining elements at 0. Setting the last of the 16 makes the save
    // write the full list, with a comma after each number.
    theSettings.ServoMotorController[15] = 7;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ("1,-2,3,0,0,0,0,0,0,0,0,0,0,0,0,7,", IniValue("Editor", "ServoMotorController"));
    // A list of zeros is the default, so the save deletes the key instead of writing sixteen
    // zeros.
    for (auto& n : theSettings.ServoMotorController)
        n = 0;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ("<absent>", IniValue("Editor", "ServoMotorController"));
}

TEST_F(SettingsStoreTest, TheEmptyKeyNameOfRCXBrickOptionsIsAKey) {
    UseIni("[Settings]\nLastInstalledIDEVersion=798\n[RCXBrickOptions]\n=1\n");
    StartUp();
    // The stored line starts with the equals sign, so the reader must not drop it as malformed.
    EXPECT_EQ(1, theSettings.EmptyKeyOption);
    theSettings.EmptyKeyOption = 0;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ("<absent>", IniValue("RCXBrickOptions", ""));
    theSettings.EmptyKeyOption = 1;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    // Looks at the raw text, since the form of the written line matters here and not just the
    // value read back.
    EXPECT_NE(std::string::npos, IniText().find("[RCXBrickOptions]\n=1\n"));
}

TEST_F(SettingsStoreTest, HooksFollowTheInstructionSetAndTabStops) {
    // The hooks are plain function pointers, so their lambdas cannot capture and must record into
    // statics. Statics outlive a run of the test, hence the explicit -1, which also shows whether
    // a hook was called at all.
    static int s_nKind, s_nTabs;
    s_nKind = s_nTabs = -1;
    g_settingsHooks.pfnInstructionSetProcessed = [](int n) { s_nKind = n; };
    g_settingsHooks.pfnTabStopsProcessed = [](int n) { s_nTabs = n; };
    UseIni("[Settings]\nLastInstalledIDEVersion=798\n[Editor]\nTabStops=3\n[Compiler]\nUseRCXInstructionSet="
           "1\n");
    StartUp();
    EXPECT_EQ(1, s_nKind);
    EXPECT_EQ(3, s_nTabs);
}

TEST_F(SettingsStoreTest, NxtConnectionHistoryLoadsAndSaves) {
    UseIni(
        "[Settings]\nLastInstalledIDEVersion=798\n[Bluetooth]\nNXTConnectionHistory=Bob/USB0;;BTH::Al::1;\n");
    StartUp();
    // The double semicolon in the stored text leaves no gap: empty items are skipped and the
    // second name moves up to entry 1.
    EXPECT_EQ("Bob/USB0", g_nxtConnectionHistory.astrEntries[0]);
    EXPECT_EQ("BTH::Al::1", g_nxtConnectionHistory.astrEntries[1]);
    EXPECT_EQ("", g_nxtConnectionHistory.astrEntries[2]);
    std::string strName;
    // The connection name is the part after the slash of the newest entry, so Bob/USB0 gives USB0.
    GetLastNxtConnectionName(strName);
    EXPECT_EQ("USB0", strName);
    g_nxtConnectionHistory.astrEntries[2] = "Cy/USB1";
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ("Bob/USB0;BTH::Al::1;Cy/USB1;", IniValue("Bluetooth", "NXTConnectionHistory"));
    SerializeAllSettings(theSettings, PROFILE_RESET);
    EXPECT_EQ("", g_nxtConnectionHistory.astrEntries[0]);
    EXPECT_EQ("<absent>", IniValue("Bluetooth", "NXTConnectionHistory"));
}

TEST_F(SettingsStoreTest, ApplicationLookKeysLoadAndSave) {
    UseIni("[Settings]\nLastInstalledIDEVersion=798\n[ApplicationLook]\nApplicationLook=5\nAppStyle=2\n");
    StartUp();
    // Two sections have a key called ApplicationLook. The 5 belongs to AppLookIndex, and the
    // member named ApplicationLook must keep its default of 277.
    EXPECT_EQ(5, theSettings.AppLookIndex);
    EXPECT_EQ(2, theSettings.AppStyle);
    EXPECT_EQ(277, theSettings.ApplicationLook) << "the Settings key of the same name is another member";
    // 3 is the default of AppLookIndex, so the save removes the stored 5.
    theSettings.AppLookIndex = 3;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_EQ("<absent>", IniValue("ApplicationLook", "ApplicationLook"));
}

// ---- Version upgrade ------------------------------------------------------------------------

TEST_F(SettingsStoreTest, RegistryVersionBelow788WipesTheProductKey) {
    auto& reg = platform::TheRegistryStore();
    // 787 is the last version that triggers the wipe; the next test starts from 788, the first
    // that does not.
    reg.SetDword(RegKey("Settings"), "LastInstalledIDEVersion", 787);
    reg.SetDword(RegKey("Editor"), "TabStops", 4);
    reg.SetString(RegKey("WindowPlacements"), "CMainFrame", "0,1,0,0,0,0,1,2,3,4, 0");
    UseRegistry();
    // These two members are set before the start because the wipe removes the whole product key.
    // The upgrade has to write them back from memory afterwards, which the reads below check.
    theSettings.WhatsNewFileModifiedDate = 1234;
    theSettings.LastInstalledFirmwareVersion = 798;
    StartUp();
    EXPECT_EQ(2, theSettings.TabStops);
    EXPECT_FALSE(reg.KeyExists(RegKey("WindowPlacements")));
    uint32_t n = 0;
    EXPECT_TRUE(reg.GetDword(RegKey("Settings"), "LastInstalledIDEVersion", n));
    EXPECT_EQ(798u, n);
    EXPECT_TRUE(reg.GetDword(RegKey("Editor"), "WhatsNewFileModifiedDate", n));
    EXPECT_EQ(1234u, n);
    EXPECT_TRUE(reg.GetDword(RegKey("Settings"), "LastInstalledFirmwareVersion", n));
    EXPECT_EQ(798u, n);
    EXPECT_EQ(798, theSettings.LastInstalledFirmwareVersion) << "Reset keeps the firmware version";
}

TEST_F(SettingsStoreTest, RegistryVersion788KeepsEverything) {
    auto& reg = platform::TheRegistryStore();
    // 788 is kept as it stands. Only an upgrade writes 798, so the number in the store need not be
    // the newest one.
    reg.SetDword(RegKey("Settings"), "LastInstalledIDEVersion", 788);
    reg.SetDword(RegKey("Editor"), "TabStops", 4);
    UseRegistry();
    StartUp();
    EXPECT_EQ(4, theSettings.TabStops);
    uint32_t n = 0;
    EXPECT_TRUE(reg.GetDword(RegKey("Settings"), "LastInstalledIDEVersion", n));
    EXPECT_EQ(788u, n) << "a current version is not raised";
}

TEST_F(SettingsStoreTest, IniUpgradeKeepsTheFileAndNeverTouchesTheRegistry) {
    auto& reg = platform::TheRegistryStore();
    // The registry gets another TabStops than the ini file, so the 4 read below can only come from
    // the file.
    reg.SetDword(RegKey("Editor"), "TabStops", 6);
    std::string strRegistry = ReadSettingsFile(m_folder.File("registry"));
    // There is no version here, which in the registry would be the wiping case's neighbour. For an
    // ini file the upgrade adds the version and leaves the other keys.
    UseIni("[Editor]\nTabStops=4\n");
    StartUp();
    EXPECT_EQ(4, theSettings.TabStops);
    EXPECT_EQ("798", IniValue("Settings", "LastInstalledIDEVersion"));
    theSettings.TabStops = 2;
    // These calls reach the store by separate routes: single-key setters, the section deletion,
    // and a full save and reset. The registry text is compared after all of them.
    SetPlatformType(0);
    SetFailedToExitFlag(1);
    ResetWorkspaceLayout();
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    SerializeAllSettings(theSettings, PROFILE_RESET);
    EXPECT_EQ(strRegistry, ReadSettingsFile(m_folder.File("registry")));
}

// ---- Platform type --------------------------------------------------------------------------

TEST_F(SettingsStoreTest, ThePlatformTypeSurvivesTheNextStart) {
    static int s_nMaps;
    s_nMaps = 0;
    SetCreateProgramMemoryMapHook([] {
        ++s_nMaps;
        // Made outside the settings lock: another thread's read must not wait for it.
        std::thread t([] { (void)ReadSetting(&CVeltraSettingsData::PlatformType); });
        // If SetPlatformType held the settings lock while calling the hook, the reading thread
        // would wait for it and this join would never return.
        t.join();
    });
    UseIni("");
    StartUp();
    SetPlatformType(15);
    EXPECT_EQ(1, s_nMaps);
    EXPECT_TRUE(g_bTemplatesNeedRebuild);
    EXPECT_EQ("15", IniValue("Settings", "PlatformType"));
    // Drops the values in memory, so the 15 after the next start must come from the store.
    ResetSettingsForTests();
    StartUp();
    EXPECT_EQ(15, theSettings.PlatformType);
    EXPECT_EQ(15, GetPlatformType());
    // 7 is no known platform and becomes 1 before it is saved. The key is written and not deleted,
    // because its default is 31 and not 1.
    SetPlatformType(7);
    EXPECT_EQ(1, theSettings.PlatformType);
    EXPECT_EQ("1", IniValue("Settings", "PlatformType"));
}

TEST_F(SettingsStoreTest, GetPlatformTypeActsAsNxtForOtherNumbers) {
    for (int n : {-5, 2, 9, 13, 16, 31})
        EXPECT_EQ(1, [&] {
            // Assigned directly, past the correction made on loading, so the query itself has to
            // map unknown numbers to 1.
            theSettings.PlatformType = n;
            return GetPlatformType();
        }()) << n;
    for (int n : {0, 1, 15}) {
        theSettings.PlatformType = n;
        EXPECT_EQ(n, GetPlatformType());
    }
}

// ---- Setters and derived values -------------------------------------------------------------

TEST_F(SettingsStoreTest, FeatureMaskDropsBitOneAndFollowsBitFour) {
    UseIni("");
    StartUp();
    // 73 is 64 + 8 + 1. With UseVEXFileSystem on, the 64 gives way to 32, which makes 41.
    EXPECT_EQ(73u, GetFeatureMask());
    theSettings.UseVEXFileSystem = 1;
    EXPECT_EQ(41u, GetFeatureMask());
    theSettings.UseVEXFileSystem = 0;
    // The mask is corrected before it is kept: bit value 2 is dropped, and as 16 is not set, 8 is
    // added. Member and store both hold the corrected 8.
    SetFeatureMask(2);
    EXPECT_EQ(8, theSettings.FeatureType);
    EXPECT_EQ("8", IniValue("Settings", "FeatureType"));
    SetFeatureMask(16);
    EXPECT_EQ(16, theSettings.FeatureType);
    // Bit value 8 is masked out of the comparison, so this line checks only that 16 is passed on
    // and 64 is added.
    EXPECT_EQ(16u + 64u, GetFeatureMask() & ~8u);
}

TEST_F(SettingsStoreTest, OptimisationPresetsAndLevel) {
    ApplyOptimizationPreset(0);
    // The level is not updated by the preset or by changing a switch. It is derived from the
    // switches on request, so each change below is followed by this call.
    ComputeOptimizationLevel();
    EXPECT_EQ(0, theSettings.nOptimizationLevel);
    ApplyOptimizationPreset(1);
    ComputeOptimizationLevel();
    EXPECT_EQ(1, theSettings.nOptimizationLevel);
    EXPECT_EQ(0, theSettings.RunTimeArrayBoundsCheck);
    // One switch off the preset is enough for level 2, which stands for a mix that matches neither
    // preset.
    theSettings.ReorderCode = 0;
    ComputeOptimizationLevel();
    EXPECT_EQ(2, theSettings.nOptimizationLevel);
    // Puts the switches back first, so that EliminateNoops alone is responsible for the next 2.
    ApplyOptimizationPreset(1);
    theSettings.EliminateNoops = 0;
    ComputeOptimizationLevel();
    EXPECT_EQ(2, theSettings.nOptimizationLevel);
    ApplyOptimizationPreset(5);
    EXPECT_EQ(0, theSettings.EliminateNoops) << "an unknown preset changes nothing";
    // The arithmetic flag takes no part in the level, but the preferences page's preset choice
    // counts it.
    ApplyOptimizationPreset(0);
    theSettings.EliminateUnnecessaryArithmetic = 1;
    ComputeOptimizationLevel();
    EXPECT_EQ(0, theSettings.nOptimizationLevel);
    EXPECT_EQ(2, OptimizationPresetOf(GetOptimizationFlags(theSettings)));
    ApplyOptimizationPreset(1);
    // The same split from the other side: the level stays 1 without the arithmetic flag, while the
    // preset choice becomes 2.
    theSettings.EliminateUnnecessaryArithmetic = 0;
    ComputeOptimizationLevel();
    EXPECT_EQ(1, theSettings.nOptimizationLevel);
    EXPECT_EQ(2, OptimizationPresetOf(GetOptimizationFlags(theSettings)));
}

TEST_F(SettingsStoreTest, OneTimeWarningsComeBack) {
    UseIni("");
    StartUp();
    // Three warnings are switched off and saved with the full walk, while the date and the
    // password flag are saved by their own functions. The reset must undo both kinds.
    theSettings.FirstCommunication = 0;
    theSettings.ShowMoreRecentWhatsNewMessage = 0;
    theSettings.WarnSpare3 = 0;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    SetWhatsNewFileDate(99);
    theSettings.SetUseDefaultNXTPassword = 1;
    SaveUseDefaultNxtPassword();
    EXPECT_EQ("0", IniValue("Communications", "FirstCommunication"));
    EXPECT_EQ("1", IniValue("Settings", "SetUseDefaultNXTPassword"));
    OnResetOneTimeWarnings();
    EXPECT_EQ(1, theSettings.FirstCommunication);
    EXPECT_EQ(1, theSettings.ShowMoreRecentWhatsNewMessage);
    EXPECT_EQ(1, theSettings.WarnSpare3);
    EXPECT_EQ(1, theSettings.WarnVEXFileSystem);
    EXPECT_EQ(0, theSettings.WhatsNewFileModifiedDate);
    EXPECT_EQ(0, theSettings.SetUseDefaultNXTPassword);
    // Comparing the whole text shows that the reset deleted the keys again and left just what a
    // first start writes.
    EXPECT_EQ("[Settings]\nLastInstalledIDEVersion=798\nPlatformType=1\n", IniText());
}

TEST_F(SettingsStoreTest, SingleKeySettersSaveTheirKeyAtOnce) {
    UseIni("");
    StartUp();
    SaveMoreLessSetting(1, 1);
    SaveMoreLessSetting(2, 1); // no such index
    SetBluetoothSearchTime(30);
    SetBuiltInVariablesHelp(1);
    SetApplicationLook(280);
    SetLastProject("/home/u/robot.c");
    ClearTooltipVsHelpPrompt();
    theSettings.ControlJoystick[1] = 0;
    // ControlJoystick was changed directly in the member, so it needs its own save call; the
    // setters above have already stored theirs.
    SerializeControlJoysticks(PROFILE_SAVE);
    EXPECT_EQ("1", IniValue("Settings", "MoreLessServoController"));
    EXPECT_EQ("<absent>", IniValue("Settings", "MoreLessDevices"));
    EXPECT_EQ("30", IniValue("Communications", "BTSearchTime"));
    EXPECT_EQ("1", IniValue("Editor", "BuiltInVariablesHelp"));
    EXPECT_EQ("280", IniValue("Settings", "ApplicationLook"));
    EXPECT_EQ("/home/u/robot.c", IniValue("Compiler", "LastProject"));
    EXPECT_EQ("0", IniValue("Editor", "ShowTooltipVsHelpWindowPrompt"));
    // The index is part of the key's name, so each joystick has a key of its own.
    EXPECT_EQ("0", IniValue("FTCOptions", "ControlJoystick[1]"));
    // A null path means no last project and deletes the key.
    SetLastProject(nullptr);
    EXPECT_EQ("<absent>", IniValue("Compiler", "LastProject"));
}

TEST_F(SettingsStoreTest, WorkspaceLayoutSectionsAreDeleted) {
    UseIni("[WindowPlacements]\nCMainFrame=0,1,0,0,0,0,1,2,3,4, "
           "0\n[Context::Normal]\nx=1\n[Editor]\nTabStops=4\n");
    // Runs without a start-up, since it works on the store's sections alone. The Editor section
    // must survive.
    ResetWorkspaceLayout();
    EXPECT_EQ("[Editor]\nTabStops=4\n", IniText());
}

TEST_F(SettingsStoreTest, RcxTowerPortDefaultsToTheUsbTower) {
    std::string strPort;
    GetRcxTowerPort(strPort);
    EXPECT_EQ("\\\\.\\LEGOTOWER1", strPort);
    // A configured port takes precedence; the fixed name is used while none is set.
    theSettings.RCXCommPort = "/dev/ttyS0";
    GetRcxTowerPort(strPort);
    EXPECT_EQ("/dev/ttyS0", strPort);
}

// ---- Store selection ------------------------------------------------------------------------

TEST_F(SettingsStoreTest, SelectionTakesTheIniFileOnlyWhenItExists) {
    // Having no ini file is a normal case and returns true; the registry is then the store.
    EXPECT_TRUE(SelectProfileStore());
    EXPECT_FALSE(TheProfileStore().IsIniFile());
    WriteSettingsFile(IniPath(), "");
    EXPECT_TRUE(SelectProfileStore());
    EXPECT_TRUE(TheProfileStore().IsIniFile());
    EXPECT_EQ("ini " + IniPath(), TheProfileStore().Describe());
}

TEST_F(SettingsStoreTest, ADamagedIniFileIsReportedAndLosesNothing) {
    WriteSettingsFile(IniPath(), "[Editor]\nTabStops=4\ngarbage line\n");
    // False reports the bad line but the file is still taken as the store, so the start-up below
    // finds its TabStops.
    EXPECT_FALSE(SelectProfileStore());
    EXPECT_NE(std::string::npos, GetProfileStoreError().find("line 3"));
    StartUp();
    EXPECT_EQ(4, theSettings.TabStops);
    theSettings.TabStops = 5;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    // The save must carry the unreadable line along, so rewriting the file does not destroy what
    // the reader could not parse.
    EXPECT_NE(std::string::npos, IniText().find("garbage line"));
    EXPECT_EQ("5", IniValue("Editor", "TabStops"));
}

TEST_F(SettingsStoreTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    // The store's folder is swapped for a plain file after the load: every write must fail,
    // whoever runs the test.
    std::filesystem::create_directory(m_folder.File("prog"));
    std::string strIni = m_folder.File("prog/VELTRA.ini");
    WriteSettingsFile(strIni, "[Editor]\nTabStops=4\n");
    SetProfileStoreForTests(MakeIniProfileStore(strIni));
    // The store keeps its old path, and that path now leads through a plain file, so nothing can
    // be created there. Taking away write permission would not stop a privileged user.
    std::filesystem::rename(m_folder.File("prog"), m_folder.File("moved"));
    WriteSettingsFile(m_folder.File("prog"), "not a folder");
    theSettings.TabStops = 6;
    SerializeAllSettings(theSettings, PROFILE_SAVE);
    EXPECT_FALSE(GetProfileStoreError().empty());
    // The file moved along with its folder, so the old content is looked for under the new name.
    EXPECT_EQ("[Editor]\nTabStops=4\n", ReadSettingsFile(m_folder.File("moved/VELTRA.ini")));
    EXPECT_EQ(6, GetProfileInt("Editor", "TabStops", 0)) << "the value stays for the next write";
}

// The close keeps its settings in one batch: a flush inside it (the recent files') waits for the
// batch's end, so the file is written once, each write being made durable before it replaces the
// old file.
TEST_F(SettingsStoreTest, AFlushInsideABatchWaitsForTheBatchsEnd) {
    std::filesystem::create_directory(m_folder.File("prog"));
    const std::string strIni = m_folder.File("prog/VELTRA.ini");
    WriteSettingsFile(strIni, "[Editor]\nTabStops=4\n");
    SetProfileStoreForTests(MakeIniProfileStore(strIni));
    TheProfileStore().BeginBatch();
    // The new value is held in memory until the batch ends. Flush inside the batch must not write
    // it, and EndBatch writes it without another Flush.
    WriteProfileString("Editor", "TabStops", "7");
    TheProfileStore().Flush();
    EXPECT_EQ("[Editor]\nTabStops=4\n", ReadSettingsFile(strIni)) << "nothing written inside the batch";
    TheProfileStore().EndBatch();
    EXPECT_NE(std::string::npos, ReadSettingsFile(strIni).find("TabStops=7"));
    WriteProfileString("Editor", "TabStops", "8");
    TheProfileStore().Flush();
    EXPECT_NE(std::string::npos, ReadSettingsFile(strIni).find("TabStops=8")) << "outside a batch at once";
}

// ---- Other threads --------------------------------------------------------------------------

TEST_F(SettingsStoreTest, OtherThreadsReadWholeValues) {
    UseIni("");
    StartUp();
    // The two strings differ in length and in every character, so a read that mixed an old and a
    // new value would equal neither. They are also long enough for std::string to use separate
    // memory.
    const std::string strA(200, 'a'), strB(300, 'b');
    // Set before the reader starts, so its first read already finds one of the two expected
    // values.
    theSettings.RCXCommPort = strA;
    std::atomic<bool> bStop{false};
    std::atomic<int> nBad{0}, nReads{0};
    std::thread reader([&] {
        while (!bStop) {
            std::string s = ReadSetting(&CVeltraSettingsData::RCXCommPort);
            // Checks the second way of reading as well: a copy of the whole struct must hold an
            // intact string too.
            CVeltraSettingsData snap = TakeSettingsSnapshot();
            if ((s != strA && s != strB) || (snap.RCXCommPort != strA && snap.RCXCommPort != strB))
                ++nBad;
            ++nReads;
        }
    });
    // Goes on past 200 writes until the reader has finished 10 reads, since a slowly scheduled
    // thread could otherwise miss the writing altogether.
    for (int i = 0; i < 200 || nReads < 10; ++i) {
        // Held for one pass of the loop and released at its end, which gives the reader a chance
        // to get in between writes.
        CSettingsWriteGuard guard;
        theSettings.RCXCommPort = (i & 1) ? strA : strB;
    }
    // Must come before the join, because the reader loops until it sees this flag.
    bStop = true;
    reader.join();
    EXPECT_EQ(0, nBad);
}

} // namespace

namespace {

TEST_F(SettingsStoreTest, LoadedTabStopsSetTheTabWidthOfEveryLine) {
    UseIni("[Editor]\nTabStops=4\n");
    StartUp();
    // The width is kept apart from theSettings, so the start-up has to pass the loaded TabStops
    // on. The second start must bring it back to the default 2 instead of leaving the earlier 4.
    EXPECT_EQ(4, GetTabWidth());
    UseIni("");
    StartUp();
    EXPECT_EQ(2, GetTabWidth());
}

} // namespace
