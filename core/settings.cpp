// The settings object, its typed accessors over the selected profile store, the walk over every
// key, the version upgrade and the single-key setters. The accessors read the stored value first
// and write only what differs, deleting a value equal to its default, so the profile holds
// exactly the settings that differ from their defaults.
#include "core/settings.h"

#include "core/profile_store.h"
#include "core/settings_keys.h"
#include "platform/registry_store.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

// Its constructor runs during static initialisation and already takes the write guard, so whatever
// the guard uses has to be ready by then. This is why the mutex and the owner id below are
// function-local statics, built on first use.
CVeltraSettings theSettings;
SettingsHookFunctions g_settingsHooks;

namespace {

std::shared_mutex& SettingsMutex() {
    static std::shared_mutex mutex;
    return mutex;
}
// Counts the write guards open on this thread. std::shared_mutex is not recursive, so only the
// outermost guard may lock it.
thread_local int t_nWriteDepth = 0;

// Starts as the thread of the first caller, which the settings constructor makes sure to be.
std::atomic<std::thread::id>& OwnerThread() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}
bool OnOwnerThread() {
    return OwnerThread().load(std::memory_order_relaxed) == std::this_thread::get_id();
}
// Functions waiting for this thread's outermost write guard to end. Null when nothing waits;
// RunAfterSettingsWrite allocates the list and the guard's destructor frees it.
thread_local std::vector<void (*)()>* t_pPending = nullptr;

const SettingsKey& Key(const char* pszSection, const char* pszKey) {
    const SettingsKey* p = FindSettingsKey(pszSection, pszKey);
    // Every caller names a row of the table; a miss is a typing error caught by the tests.
    if (!p)
        std::abort();
    return *p;
}

// Takes no write guard itself. Setters that change a field first hold one around the change and
// this call, so the two form one step.
void Run(const char* pszSection, const char* pszKey, int op) {
    SerializeSettingsKey(Key(pszSection, pszKey), theSettings, op);
}

// Keeps bit 3 the opposite of bit 4: 0 becomes 8, 9 stays 9, and both 16 and 24 give 16.
int BitThreeRule(int n) {
    return (n & 16) ? (n & ~8) : (n | 8);
}

} // namespace

// ---- The object -----------------------------------------------------------------------------

CVeltraSettings::CVeltraSettings() : CVeltraSettingsData() {
    OwnerThread(); // the constructing thread owns the settings
    // Reset copies five members before it overwrites them, which is why the base is
    // value-initialised above.
    Reset();
}
CVeltraSettings::~CVeltraSettings() = default;

// Changes memory only and does not touch the profile store. Five members outlive the reset: the
// firmware version, the template edit mode, two port names and the teleop file. Another member
// that must survive has to be saved and restored the same way.
void CVeltraSettings::Reset() {
    CSettingsWriteGuard guard;
    int32_t nFirmware = LastInstalledFirmwareVersion;
    int32_t nTemplateEdit = bTemplateEditMode;
    std::string strVex2 = VEX2CommPort, strFrc = FRCCommPort, strTeleop = TeleopConfigFile;
    static_cast<CVeltraSettingsData&>(*this) = CVeltraSettingsData();
    LastInstalledFirmwareVersion = nFirmware;
    bTemplateEditMode = nTemplateEdit;
    VEX2CommPort = strVex2;
    FRCCommPort = strFrc;
    TeleopConfigFile = strTeleop;
    PlatformType = 1;
}

// Numbers other than 0, 1 and 15 read as 1, so a stored 7 acts as platform 1; the field itself is
// not corrected. This overload takes no lock and suits a snapshot or a caller that already holds a
// guard.
int GetPlatformType(const CVeltraSettingsData& settings) {
    int n = settings.PlatformType;
    return (n == 0 || n == 1 || n == 15) ? n : 1;
}
int GetPlatformType() {
    // One guarded read into a local, so the number tested is also the number returned.
    int n = ReadSetting(&CVeltraSettingsData::PlatformType);
    return (n == 0 || n == 1 || n == 15) ? n : 1;
}

// ---- The settings lock ----------------------------------------------------------------------

CSettingsWriteGuard::CSettingsWriteGuard() {
    // Only the step from 0 to 1 locks; inner guards merely count. A thread must not open a write
    // guard while it holds the shared lock through a read guard, as it would then wait for itself.
    if (t_nWriteDepth++ == 0)
        SettingsMutex().lock();
}

CSettingsWriteGuard::~CSettingsWriteGuard() {
    if (--t_nWriteDepth != 0)
        return;
    // The mutex is released before the waiting functions run, so they may read settings or open
    // guards of their own.
    SettingsMutex().unlock();
    while (t_pPending) {
        std::vector<void (*)()> fns;
        // The list is moved out and the pointer cleared before the calls. A write guard opened and
        // closed inside one of the functions would otherwise find the same list and run it again.
        // The functions must not throw, since an exception leaving a destructor ends the program.
        fns.swap(*t_pPending);
        delete t_pPending;
        t_pPending = nullptr;
        for (auto fn : fns)
            fn();
    }
}

// Outside a write the function runs at once. Inside one it waits until the outermost guard on this
// thread has unlocked, and then runs in the order of the calls; a function passed twice runs
// twice.
void RunAfterSettingsWrite(void (*fn)()) {
    if (t_nWriteDepth == 0) {
        fn();
        return;
    }
    if (!t_pPending)
        t_pPending = new std::vector<void (*)()>;
    t_pPending->push_back(fn);
}

// Locking is skipped inside this thread's own write, where it would deadlock, and on the owner
// thread. The second case relies on the owner thread being the one that writes. The decision is
// stored because the write depth or the owner may differ by the time the destructor runs, and the
// unlock has to match the lock.
CSettingsReadGuard::CSettingsReadGuard() : m_bLocked(t_nWriteDepth == 0 && !OnOwnerThread()) {
    if (m_bLocked)
        SettingsMutex().lock_shared();
}

CSettingsReadGuard::~CSettingsReadGuard() {
    if (m_bLocked)
        SettingsMutex().unlock_shared();
}

// Makes the calling thread the owner; the former owner takes the shared lock from its next read
// guard on.
void SetSettingsOwnerThread() {
    OwnerThread().store(std::this_thread::get_id());
}

int32_t ReadSetting(int32_t CVeltraSettingsData::*pMember) {
    CSettingsReadGuard hold;
    return theSettings.*pMember;
}

std::string ReadSetting(std::string CVeltraSettingsData::*pMember) {
    CSettingsReadGuard hold;
    // The string is copied before the guard is released, so the caller never holds a reference
    // into the shared object.
    return theSettings.*pMember;
}

// Use this when several settings must fit together: separate ReadSetting calls could have a write
// between them.
CVeltraSettingsData TakeSettingsSnapshot() {
    CSettingsReadGuard hold;
    return theSettings;
}

// ---- Typed accessors ------------------------------------------------------------------------

namespace {
// The save rule every accessor shares: a load takes the stored value; a reset takes the default and
// saves it; nothing is written when the store already holds the field; a field equal to its
// default is deleted, any other value written.
template <class T, class IsDefault, class Write>
void SerializeProfileValue(int op, const char* pszSection, const char* pszKey, const T& stored,
                           const T& defaultValue, T& field, IsDefault isDefault, Write write) {
    if (op == PROFILE_LOAD) {
        field = stored;
        return;
    }
    // A reset does not return here but goes on to the comparison, so the default reaches the store
    // as well.
    if (op == PROFILE_RESET)
        field = defaultValue;
    // The callers fetch stored with the default as fallback, so a missing value counts as the
    // default. With default 9: nothing stored and field 9 does nothing, stored 12 and field 9
    // deletes the value, stored 12 and field 10 writes 10.
    if (stored == field)
        return;
    if (isDefault(field))
        DeleteProfileValue(pszSection, pszKey);
    else
        write(field);
}
} // namespace

void ProfileString(int op, const char* pszSection, const char* pszKey, const char* pszDefault,
                   std::string& strField) {
    // An op outside the range from PROFILE_RESET to PROFILE_SAVE leaves both field and store
    // untouched.
    if (op < PROFILE_RESET || op > PROFILE_SAVE)
        return;
    const std::string strDefault = pszDefault ? pszDefault : "";
    SerializeProfileValue(
        op, pszSection, pszKey, GetProfileString(pszSection, pszKey, strDefault), strDefault, strField,
        [&](const std::string& strValue) { return strValue == strDefault; },
        [&](const std::string& strValue) { WriteProfileString(pszSection, pszKey, strValue); });
}

void ProfileInt(int op, const char* pszSection, const char* pszKey, int32_t nDefault, int32_t& nField) {
    if (op < PROFILE_RESET || op > PROFILE_SAVE)
        return;
    SerializeProfileValue(
        op, pszSection, pszKey, GetProfileInt(pszSection, pszKey, nDefault), nDefault, nField,
        [&](int32_t nValue) { return nValue == nDefault; },
        [&](int32_t nValue) { WriteProfileInt(pszSection, pszKey, nValue); });
}

void ProfileBool(int op, const char* pszSection, const char* pszKey, bool bDefault, int32_t& nField) {
    if (op < PROFILE_RESET || op > PROFILE_SAVE)
        return;
    const int32_t nDefault = bDefault ? 1 : 0;
    // Any stored number other than 0 loads as 1. The default test further down compares truth
    // values too, so a field of 5 with default true counts as the default and is deleted rather
    // than written.
    const int32_t nStored = GetProfileInt(pszSection, pszKey, nDefault) != 0 ? 1 : 0;
    SerializeProfileValue(
        op, pszSection, pszKey, nStored, nDefault, nField,
        [&](int32_t nValue) { return (nValue != 0) == bDefault; },
        [&](int32_t nValue) { WriteProfileInt(pszSection, pszKey, nValue); });
}

void SerializeOncePerSessionFlag(int op, const char* pszSection, const char* pszKey, int32_t& nField) {
    // A load does not look at the store: the flag starts each session at 1, whatever was saved
    // before. Other operations go through ProfileBool with default true.
    if (op == PROFILE_LOAD)
        nField = 1;
    else
        ProfileBool(op, pszSection, pszKey, true, nField);
}

void DeleteProfileValue(const char* pszSection, const char* pszKey) {
    TheProfileStore().DeleteValue(pszSection, pszKey);
}

// Makes the store durable now. An ini store flushes its own file; the registry store is never
// touched in ini mode.
void FlushSettingsKey() {
    TheProfileStore().Flush();
}

long DeleteProfileSection(const char* pszSection) {
    return TheProfileStore().DeleteSection(pszSection);
}

long DeleteSettingsKey() {
    return TheProfileStore().DeleteProductKey();
}

// ---- The walk and the upgrade ---------------------------------------------------------------

void SerializeAllSettings(CVeltraSettings& settings, int op) {
    // An unknown op is treated as a load, the one operation here that does not save the walked
    // fields.
    if (op > PROFILE_SAVE || op < PROFILE_RESET)
        op = PROFILE_LOAD;
    // The guard is declared before the batch, so the batch ends first, while the lock is still
    // held. The other functions that use both keep this order.
    CSettingsWriteGuard guard;
    CProfileBatch batch;
    if (op != PROFILE_SAVE) {
        // Has to come before the walk, because it may delete the stored settings that the walk
        // would otherwise read. The Reset after it gives default values to fields whose rows the
        // walk skips.
        CheckSettingsVersion(settings);
        settings.Reset();
        if (g_settingsHooks.pfnRebuildPalette)
            g_settingsHooks.pfnRebuildPalette();
    }
    for (size_t i = 0; i < g_nSettingsKeys; ++i) {
        const SettingsKey& key = g_aSettingsKeys[i];
        if (key.eWalk == EKeyWalk::Walk || key.eWalk == EKeyWalk::Handler)
            SerializeSettingsKey(key, settings, op);
    }
    // Derived from the optimisation flags, so it can only follow the walk that fills them.
    ComputeOptimizationLevel(settings);
    if (op != PROFILE_LOAD)
        FlushSettingsKey();
}

void CheckSettingsVersion(CVeltraSettings& settings) {
    CSettingsWriteGuard guard;
    SerializeSettingsKey(Key("Settings", "LastInstalledIDEVersion"), settings, PROFILE_LOAD);
    // 787 and below clear the store, while 788 and above keep it. The reset saves 798, so the next
    // check passes.
    if (settings.LastInstalledIDEVersion < 788)
        ResetForNewVersion(settings);
}

void ResetForNewVersion(CVeltraSettings& settings) {
    CSettingsWriteGuard guard;
    CProfileBatch batch;
    int32_t nWhatsNew = settings.WhatsNewFileModifiedDate;
    int32_t nFirmware = settings.LastInstalledFirmwareVersion;
    // The two values to keep are copied before this deletion and saved after it; saved earlier,
    // they would be deleted with the rest. The new version number is saved last, followed by a
    // flush.
    DeleteSettingsKey();
    settings.WhatsNewFileModifiedDate = nWhatsNew;
    SerializeSettingsKey(Key("Editor", "WhatsNewFileModifiedDate"), settings, PROFILE_SAVE);
    settings.LastInstalledFirmwareVersion = nFirmware;
    SerializeSettingsKey(Key("Settings", "LastInstalledFirmwareVersion"), settings, PROFILE_SAVE);
    settings.LastInstalledIDEVersion = 798;
    SerializeSettingsKey(Key("Settings", "LastInstalledIDEVersion"), settings, PROFILE_SAVE);
    FlushSettingsKey();
}

// PROFILE_RESET puts both flags back to their defaults in memory and in the store.
void ResetSessionWarnings(CVeltraSettings& settings) {
    CSettingsWriteGuard guard;
    SerializeSettingsKey(Key("Settings", "WarnVersionOncePerSession"), settings, PROFILE_RESET);
    SerializeSettingsKey(Key("Settings", "WarnVVexMasterVersionOncePerSession"), settings, PROFILE_RESET);
}
void ResetSessionWarnings() {
    ResetSessionWarnings(theSettings);
}

void ResetOneTimeWarnings() {
    static const char* const kFlags[][2] = {
        {"Communications", "FirstCommunication"},
        {"Editor", "WarnVEXOptimizedDgltSensors"},
        {"Settings", "WarnVEXFileSystem"},
        {"Settings", "ShowCommandRestriction"},
        {"Editor", "ShowMoreRecentWhatsNewMessage"},
        {"Compiler", "AutoConversionInfo"},
        {"Settings", "InformOnFirmwareDownload"},
        {"Settings", "sWarnControllerStationInteractions"},
        {"Settings", "WarnSpare1"},
        {"Settings", "WarnSpare2"},
        {"Settings", "WarnSpare3"},
    };
    CSettingsWriteGuard guard;
    CProfileBatch batch;
    for (const auto& flag : kFlags)
        Run(flag[0], flag[1], PROFILE_RESET);
}

// The calls below open guards and batches of their own, which nest inside these two. The lock is
// therefore held across all steps, and other threads that read under a guard see either none or
// all of the changes.
void OnResetOneTimeWarnings() {
    CSettingsWriteGuard guard;
    CProfileBatch batch;
    ResetOneTimeWarnings();
    ResetSessionWarnings();
    SetWhatsNewFileDate(0);
    ClearUseDefaultNxtPassword();
}

// Deletes stored sections only. No field of theSettings changes, hence a batch but no write guard.
void ResetWorkspaceLayout() {
    static const char* const kSections[] = {"Workspace",       "ZContext::Normal",  "ZContext::Debugging",
                                            "Context::Normal", "DebugWindowZOrder", "WindowPlacements",
                                            "ListColumnWidths"};
    CProfileBatch batch;
    for (const char* pszSection : kSections)
        DeleteProfileSection(pszSection);
}

// ---- Single-key setters ---------------------------------------------------------------------

void SaveMoreLessSetting(int nIndex, int nValue) {
    // An index other than 0 or 1 changes and saves nothing.
    CSettingsWriteGuard guard;
    if (nIndex == 0) {
        theSettings.MoreLessDevices = nValue;
        Run("Settings", "MoreLessDevices", PROFILE_SAVE);
    } else if (nIndex == 1) {
        theSettings.MoreLessServoController = nValue;
        Run("Settings", "MoreLessServoController", PROFILE_SAVE);
    }
}

void SetFeatureMask(int nValue) {
    CSettingsWriteGuard guard;
    // Compares the number as passed, before the bit rule. For 3 the rule gives 11, and
    // SerializeFeatureType then drops bit 1 to leave 9; since 9 is the default, a differing stored
    // value is deleted instead of rewritten.
    if (nValue == theSettings.FeatureType)
        return;
    theSettings.FeatureType = BitThreeRule(nValue);
    SerializeFeatureType(PROFILE_SAVE);
}

// Bit 1 never survives: it is dropped before the accessor and again after it, and bit 3 is set
// exactly when bit 4 is clear.
void SerializeFeatureType(CVeltraSettings& settings, int op) {
    CSettingsWriteGuard guard;
    // Worked on in a copy so that the field gets only the final number. The second pass is needed
    // for a load, which replaces the copy with the raw stored value: 26 loses bit 1 to become 24,
    // and the rule turns that into 16.
    int32_t nCopy = BitThreeRule(settings.FeatureType & ~2);
    ProfileInt(op, "Settings", "FeatureType", 9, nCopy);
    settings.FeatureType = BitThreeRule(nCopy & ~2);
}
void SerializeFeatureType(int op) {
    SerializeFeatureType(theSettings, op);
}

void SetFailedToExitFlag(int nValue) {
    CSettingsWriteGuard guard;
    theSettings.FailedToSuccessfullyExitIDE = nValue;
    Run("Settings", "FailedToSuccessfullyExitIDE", PROFILE_SAVE);
    // Flushed at once, unlike the setters around it, so the flag is in the store even if the
    // process ends abruptly afterwards.
    FlushSettingsKey();
}

void ClearTooltipVsHelpPrompt() {
    CSettingsWriteGuard guard;
    theSettings.ShowTooltipVsHelpWindowPrompt = 0;
    Run("Editor", "ShowTooltipVsHelpWindowPrompt", PROFILE_SAVE);
}

void SetWhatsNewFileDate(int nValue) {
    CSettingsWriteGuard guard;
    theSettings.WhatsNewFileModifiedDate = nValue;
    Run("Editor", "WhatsNewFileModifiedDate", PROFILE_SAVE);
}

// Saves the field as it stands, while the clearing function below sets it to 0 first.
void SaveUseDefaultNxtPassword() {
    Run("Settings", "SetUseDefaultNXTPassword", PROFILE_SAVE);
}

void ClearUseDefaultNxtPassword() {
    CSettingsWriteGuard guard;
    theSettings.SetUseDefaultNXTPassword = 0;
    Run("Settings", "SetUseDefaultNXTPassword", PROFILE_SAVE);
}

void SetBluetoothSearchTime(int nValue) {
    CSettingsWriteGuard guard;
    theSettings.BTSearchTime = nValue;
    Run("Communications", "BTSearchTime", PROFILE_SAVE);
}

void SetBuiltInVariablesHelp(int nValue) {
    CSettingsWriteGuard guard;
    theSettings.BuiltInVariablesHelp = nValue;
    Run("Editor", "BuiltInVariablesHelp", PROFILE_SAVE);
}

void SetApplicationLook(int nValue) {
    CSettingsWriteGuard guard;
    theSettings.ApplicationLook = nValue;
    SerializeApplicationLook(PROFILE_SAVE);
}

void SetLastProject(const char* pszPath) {
    CSettingsWriteGuard guard;
    // A null path is stored as an empty string.
    theSettings.LastProject = pszPath ? pszPath : "";
    SerializeLastProject(PROFILE_SAVE);
}

// From here to ResetWarnVEXFileSystem each function names its table rows and passes the operation
// on to Run. A misspelt section or key ends in the abort in Key, so a renamed row must be changed
// here as well.
void SerializeLastProject(int op) {
    Run("Compiler", "LastProject", op);
}
void SaveLastInstalledFirmwareVersion() {
    Run("Settings", "LastInstalledFirmwareVersion", PROFILE_SAVE);
}
void SerializeIncludeBluetooth(int op) {
    Run("Communications", "IncludeBluetooth", op);
}
void SerializeFontSize(int op) {
    Run("Editor", "FontSize", op);
}
void SerializePreferencesSheetIndex(int op) {
    Run("Settings", "PreferencesSheetIndex", op);
}
void SerializeProgramSheetIndex(int op) {
    Run("Settings", "ProgramSheetIndex", op);
}
void SerializeConfigWizardSheetIndex(int op) {
    Run("Settings", "ConfigWizardSheetIndex", op);
}
void SerializeAllowUserCustomSensors(int op) {
    Run("Editor", "AllowUserCustomSensors", op);
}
void SerializeAllowHiTechnicSensors(int op) {
    Run("Editor", "AllowHiTechnicSensors", op);
}
void SerializeAllowMindSensorsSensors(int op) {
    Run("Editor", "AllowMindSensorsSensors", op);
}
void SerializeAllowLegacyRCXSensors(int op) {
    Run("Editor", "AllowLegacyRCXSensors", op);
}
void SerializeWarnSpare1(int op) {
    Run("Settings", "WarnSpare1", op);
}
void SerializeWarnSpare2(int op) {
    Run("Settings", "WarnSpare2", op);
}
void SerializeWarnSpare3(int op) {
    Run("Settings", "WarnSpare3", op);
}
void SerializeInformOnFirmwareDownload(int op) {
    Run("Settings", "InformOnFirmwareDownload", op);
}
void SerializeFirstCommunication(int op) {
    Run("Communications", "FirstCommunication", op);
}
void SerializeLastInstalledIDEVersion(int op) {
    Run("Settings", "LastInstalledIDEVersion", op);
}
void SerializeAutostartContinuousPolling(int op) {
    Run("Debug", "AutostartContinuousPolling", op);
}
void SerializeShowCommandRestriction(int op) {
    Run("Settings", "ShowCommandRestriction", op);
}
void SerializeShowMoreRecentWhatsNewMessage(int op) {
    Run("Editor", "ShowMoreRecentWhatsNewMessage", op);
}
void SerializeAutoConversionInfo(int op) {
    Run("Compiler", "AutoConversionInfo", op);
}
void SerializeAutoSaveServoSettings(int op) {
    Run("Settings", "AutoSaveServoSettings", op);
}
void SerializeWarnControllerStationInteractions(int op) {
    Run("Settings", "sWarnControllerStationInteractions", op);
}
void SerializeControlJoysticks(int op) {
    // Holds both rows in one write, so a guarded reader on another thread does not see one
    // joystick setting changed without the other.
    CSettingsWriteGuard guard;
    Run("FTCOptions", "ControlJoystick[0]", op);
    Run("FTCOptions", "ControlJoystick[1]", op);
}
void SerializeUseVEXFileSystem(int op) {
    Run("Settings", "UseVEXFileSystem", op);
}
void SerializeApplicationLook(int op) {
    Run("Settings", "ApplicationLook", op);
}
void SerializeServoMotorController(int op) {
    Run("Editor", "ServoMotorController", op);
}
void SerializeWarnVersionOnce(int op) {
    Run("Settings", "WarnVersionOncePerSession", op);
}
void SerializeWarnVexMasterVersionOnce(int op) {
    Run("Settings", "WarnVVexMasterVersionOncePerSession", op);
}
void SerializeWarnVEXOptimizedDgltSensors(int op) {
    Run("Editor", "WarnVEXOptimizedDgltSensors", op);
}
void ResetWarnVEXFileSystem() {
    Run("Settings", "WarnVEXFileSystem", PROFILE_RESET);
}

// ---- Derived values -------------------------------------------------------------------------

uint32_t GetFeatureMask() {
    // The guard stays until the mask has been worked out, since it is built from two fields.
    CSettingsReadGuard hold;
    return GetFeatureMask(theSettings);
}
uint32_t GetFeatureMask(const CVeltraSettingsData& settings) {
    int32_t n = settings.FeatureType;
    // Adds 32 or 64, so FeatureType is expected to have bits 5 and 6 clear; a bit already set
    // would carry upwards. FeatureType 9 gives 41 with the VEX file system and 73 without, and the
    // bit rule leaves both unchanged.
    n += settings.UseVEXFileSystem ? 32 : 64;
    return uint32_t(BitThreeRule(n));
}

COptimizationFlags GetOptimizationFlags(const CVeltraSettingsData& s) {
    // The values are matched by position, so this order has to follow the members of
    // COptimizationFlags; two swapped integers would compile without complaint.
    return COptimizationFlags{s.EliminateNoops,
                              s.EliminateComments,
                              s.EliminateDeadCode,
                              s.EliminateUnnecessaryArithmetic,
                              s.OptimizeJumps,
                              s.EliminateJumps,
                              s.CollapseTrinaryExpressions,
                              s.ReorderCode,
                              s.RunTimeArrayBoundsCheck};
}

// The counterpart of GetOptimizationFlags: a new flag belongs in both. It does not update
// nOptimizationLevel.
void PutOptimizationFlags(CVeltraSettingsData& s, const COptimizationFlags& f) {
    s.EliminateNoops = f.EliminateNoops;
    s.EliminateComments = f.EliminateComments;
    s.EliminateDeadCode = f.EliminateDeadCode;
    s.EliminateUnnecessaryArithmetic = f.EliminateUnnecessaryArithmetic;
    s.OptimizeJumps = f.OptimizeJumps;
    s.EliminateJumps = f.EliminateJumps;
    s.CollapseTrinaryExpressions = f.CollapseTrinaryExpressions;
    s.ReorderCode = f.ReorderCode;
    s.RunTimeArrayBoundsCheck = f.RunTimeArrayBoundsCheck;
}

// Returns 0 when the three basic switches are on and the other four off, 1 when all seven are on,
// and 2 for any other mix, such as EliminateJumps on with ReorderCode off. EliminateNoops must be
// on for 0 and 1. The bounds check is not looked at.
int OptimizationPresetOf(const COptimizationFlags& f) {
    if (!f.EliminateNoops)
        return 2;
    if (f.EliminateComments && f.EliminateDeadCode && f.CollapseTrinaryExpressions && !f.EliminateJumps &&
        !f.EliminateUnnecessaryArithmetic && !f.ReorderCode && !f.OptimizeJumps)
        return 0;
    if (f.EliminateComments && f.EliminateDeadCode && f.CollapseTrinaryExpressions && f.EliminateJumps &&
        f.EliminateUnnecessaryArithmetic && f.ReorderCode && f.OptimizeJumps)
        return 1;
    return 2;
}

void ApplyOptimizationPreset(COptimizationFlags& f, int nPreset) {
    // Any other number, such as the 2 that stands for a mixed choice, leaves the flags as they
    // are.
    if (nPreset != 0 && nPreset != 1)
        return;
    int nRelease = nPreset == 1 ? 1 : 0;
    f.EliminateNoops = f.EliminateComments = f.EliminateDeadCode = f.CollapseTrinaryExpressions = 1;
    // Preset 0 clears these four and turns the bounds check on; preset 1 sets them and turns it
    // off. OptimizationPresetOf then returns the same preset number.
    f.OptimizeJumps = f.ReorderCode = f.EliminateJumps = f.EliminateUnnecessaryArithmetic = nRelease;
    f.RunTimeArrayBoundsCheck = 1 - nRelease;
}

// The level the build type comes from: the arithmetic flag and the bounds check take no part, so
// the Release switches with the arithmetic flag off still build as "_RELEASE" (the preferences
// page's preset choice, above, counts the flag and shows them as Custom).
int OptimizationLevelOf(const COptimizationFlags& f) {
    if (!f.EliminateNoops)
        return 2;
    // With preset 0 and the arithmetic flag switched on, this still gives 0, while
    // OptimizationPresetOf gives 2.
    if (f.EliminateComments && f.EliminateDeadCode && f.CollapseTrinaryExpressions && !f.EliminateJumps &&
        !f.ReorderCode && !f.OptimizeJumps)
        return 0;
    if (f.EliminateComments && f.EliminateDeadCode && f.CollapseTrinaryExpressions && f.EliminateJumps &&
        f.ReorderCode && f.OptimizeJumps)
        return 1;
    return 2;
}

// nOptimizationLevel is a stored result, so call this again after changing any of the flags it
// depends on.
void ComputeOptimizationLevel(CVeltraSettingsData& s) {
    s.nOptimizationLevel = OptimizationLevelOf(GetOptimizationFlags(s));
}

void ComputeOptimizationLevel() {
    CSettingsWriteGuard guard;
    ComputeOptimizationLevel(theSettings);
}

// Changes the flags in memory only: nothing is saved and nOptimizationLevel stays as it was until
// ComputeOptimizationLevel runs.
void ApplyOptimizationPreset(int nPreset) {
    CSettingsWriteGuard guard;
    COptimizationFlags flags = GetOptimizationFlags(theSettings);
    ApplyOptimizationPreset(flags, nPreset);
    PutOptimizationFlags(theSettings, flags);
}

void GetRcxTowerPort(std::string& strPort) {
    strPort = ReadSetting(&CVeltraSettingsData::RCXCommPort);
    // The fallback goes to the caller alone; the setting stays empty.
    if (strPort.empty())
        strPort = "\\\\.\\LEGOTOWER1";
}

// ---- Hooks and tests ------------------------------------------------------------------------

int32_t SettingsPaletteColor(int nEntry) {
    // An installed hook answers for all entries, and the table below is used only without one. An
    // entry missing from the table gives 0, which is black, the same as entry -1. With red in the
    // low byte, 0x0000FF is red and 0xFF0000 blue.
    if (g_settingsHooks.pfnPaletteColor)
        return g_settingsHooks.pfnPaletteColor(nEntry);
    // The palette's fixed numbers (COLORREF, red in the low byte).
    static const struct {
        int nEntry;
        int32_t nColor;
    } kFixed[] = {{-1, 0x000000}, {20, 0x0000FF}, {22, 0x2100A5}, {26, 0x008000},
                  {27, 0xFF0000}, {29, 0xCC3333}, {34, 0x007BFF}};
    for (const auto& f : kFixed)
        if (f.nEntry == nEntry)
            return f.nColor;
    return 0;
}

void ResetSettingsForTests() {
    g_settingsHooks = SettingsHookFunctions();
    CSettingsWriteGuard guard;
    // Reset keeps these five members, so they are cleared by hand before it runs; otherwise values
    // from one test would reach the next.
    theSettings.LastInstalledFirmwareVersion = 0;
    theSettings.bTemplateEditMode = 0;
    theSettings.VEX2CommPort.clear();
    theSettings.FRCCommPort.clear();
    theSettings.TeleopConfigFile.clear();
    theSettings.Reset();
}
