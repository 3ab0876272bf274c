// The serial port list of the settings and the platform page, and the short names of the baud
// indexes. On this system a port is a device path: the list shows "ttyUSB0 (FTDI USB Serial)"
// for /dev/ttyUSB0, built by the same rules that turn "USB Serial Port (COM5)" into
// "COM5 (USB Serial Port)".
#pragma once
#include <string>
#include <vector>

struct CComPortRecord {
    std::string strPortName;
    std::string strSecond; // stays empty
    std::string strDisplayName;
    std::string strDescription;
};

class CComPortList {
  public:
    std::vector<CComPortRecord> records;
    int GetCount() const { return int(records.size()); }
};

// Fills the list from the machine's serial devices (roots movable for tests).
void EnumerateSerialDevices(CComPortList& list, const std::string& strDevRoot = "/dev",
                            const std::string& strSysRoot = "/sys");
// EnumerateSerialDevices, then drops the ports that cannot be opened (unless skipped or
// Bluetooth) and fills empty display names and descriptions.
void EnumerateComPorts(CComPortList& list, bool bSkipOpenTest, const std::string& strDevRoot = "/dev",
                       const std::string& strSysRoot = "/sys");
void SplitComFriendlyName(std::string& strPortName, std::string& strDisplayName);
void StripTrailingParenthesis(std::string& strText);

const char* BaudRateText(int nIndex);
