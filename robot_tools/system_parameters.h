// The robot firmware's system parameters as the program knows them: one constant record per
// parameter (platforms, operand source and index, the PC-side value kept for it, the edit
// range), the working list filtered by the current platform, and the write of one configured
// parameter to the robot. The robot windows write the link parameters with it when they
// connect; the debugger's system-parameter window shows the same list.
#pragma once
#include "core/settings.h"

#include <cstdint>

class CCommWindowDlg;

struct SystemParameter {
    uint32_t nPlatforms; // platform bits
    int32_t nSourceType; // operand source type: 24, the system parameters, in all rows but one
    int32_t nIndex;
    const char* pszName;
    // Where the PC-side value comes from.
    enum EValue : uint8_t { Setting, Zero, None, ReadOnly } eValue;
    int32_t CVeltraSettingsData::*pSetting; // for Setting
    int32_t nMinimum, nMaximum;             // both 0: no range
};

// The full table in its order, and its length.
extern const SystemParameter g_aSystemParameters[];
extern const int g_nSystemParameters;

// Rebuilds the working list for the current platform (every robot window's construction does).
void BuildSystemParameterList();
// The working list; built on first use.
int GetSystemParameterCount();
const SystemParameter& GetSystemParameterRow(int nRow);

// Writes the PC-side value of system parameter nIndex (source 24) to the robot through the
// window's SetValue, a second time when the first fails. True without sending when the platform
// has no such parameter, its value is not one to send, or the setting behind index 20 ("PowerDown")
// or 91 ("FtcServoUpdateInterval") is negative.
bool WriteSystemParameter(CCommWindowDlg& window, int nIndex);

void ResetSystemParametersForTests();
