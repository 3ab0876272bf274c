// The settings keys as data: one row per key, in the order in which SerializeAllSettings
// processes them, with section, key name, type, default, member and load rule. Keys that the walk
// does not process (the version, the firmware version, the once-per-run warnings, ...) follow
// at the end, marked Outside.
#pragma once
#include "core/settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class EKeyType : uint8_t {
    Int,    // ProfileInt
    Bool,   // ProfileBool
    String, // ProfileString
    Once,   // SerializeOncePerSessionFlag
    Text,   // numbers kept as one text (ServoMotorController)
};

// What shapes the value around the accessor. Copy: the member goes through a local copy with no rule.
enum class EKeyRule : uint8_t {
    None,
    Copy,
    TraceLevel, // clamped to 0..3 before and after the accessor
    BaudIndex,  // outside 0..8 becomes 0, before and after
    MenuLevel,  // clamped to 0..2 after the accessor
    Colour,     // the default is the palette colour of nDefault
};

enum class EKeyWalk : uint8_t {
    Walk,      // the walk runs the row itself
    Handler,   // the walk calls the row's handler
    ByHandler, // processed by the handler of an earlier row
    Outside,   // not processed by the walk; has its own serializer
};

enum class EKeyAfter : uint8_t { None, Flush, InstructionSet, TabStops };

struct SettingsKey {
    const char* pszSection;
    const char* pszKey;
    EKeyType eType;
    int32_t nDefault;       // numbers and booleans; Colour rows: the palette entry
    const char* pszDefault; // strings and texts
    int32_t* (*pfnInt)(CVeltraSettingsData&);
    std::string* (*pfnString)(CVeltraSettingsData&);
    EKeyRule eRule;
    EKeyWalk eWalk;
    void (*pfnHandler)(CVeltraSettings&, int op);
    EKeyAfter eAfter;
};

extern const SettingsKey g_aSettingsKeys[];
extern const size_t g_nSettingsKeys;

// By section and key (letter case as written); null when there is none.
const SettingsKey* FindSettingsKey(const std::string& strSection, const std::string& strKey);
// The row's default as a number (colours asked of the palette).
int32_t SettingsKeyDefault(const SettingsKey& key);
// Runs one row with an operation on a settings object (rule, accessor, after-step).
void SerializeSettingsKey(const SettingsKey& key, CVeltraSettings& settings, int op);
// The rows of one section, run in order (the application-look serializer uses it).
void SerializeSettingsSection(const char* pszSection, CVeltraSettings& settings, int op);

// The sixteen ServoMotorController numbers as their text, and back (absent numbers become 0).
std::string FormatServoMotorController(const int32_t anValues[16]);
void ParseServoMotorController(const std::string& strText, int32_t anValues[16]);
