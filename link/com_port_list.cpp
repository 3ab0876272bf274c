/*
 * Builds the list of serial ports and gives the short text for a baud index. EnumerateComPorts
 * empties the list, has EnumerateSerialDevices append a record for each device, drops the ports
 * that fail to open, and then fills the blank texts. SplitComFriendlyName works on each record
 * before the open test, because that test uses the port name left in the record.
 */
#include "link/com_port_list.h"

#include "core/link_services.h"
#include "platform/serial_port.h"

namespace {
void Trim(std::string& strText) {
    size_t nStart = strText.find_first_not_of(' ');
    if (nStart == std::string::npos) {
        strText.clear();
        return;
    }
    strText = strText.substr(nStart, strText.find_last_not_of(' ') - nStart + 1);
}

const char* const kBaudTexts[9] = {"2.4K",  "4,8K",   "9.6K", "19.2K", "38.4K",
                                   "57.6K", "115.2K", "128K", "250K"};

// The device part of a friendly name: "COMn" of the Windows form, or a device name of ours.
bool IsDeviceNamePart(const std::string& strPart) {
    return strPart.rfind("COM", 0) == 0 || strPart.rfind("tty", 0) == 0 || strPart.rfind("rfcomm", 0) == 0;
}
} // namespace

const char* BaudRateText(int nIndex) {
    return nIndex >= 0 && nIndex <= 8 ? kBaudTexts[nIndex] : "BAD BAUD";
}

// Cuts only when the first closing bracket is the last character: "USB Serial Port (COM5)" becomes
// "USB Serial Port", while "A (B) (C)" stays whole.
void StripTrailingParenthesis(std::string& strText) {
    Trim(strText);
    size_t i = strText.find(" (");
    if (i != std::string::npos && i >= 1 && strText.find(')') == strText.size() - 1)
        strText.erase(i);
    Trim(strText);
}

void SplitComFriendlyName(std::string& strPortName, std::string& strDisplayName) {
    Trim(strDisplayName);
    size_t i = strDisplayName.rfind(" (");
    size_t j = strDisplayName.find(')');
    if (i == std::string::npos || i < 1 || j != strDisplayName.size() - 1 || j < i)
        return;
    // For "USB Serial Port (COM5)" i is 15 and j is 21, so four characters from 17 give "COM5".
    std::string strPart = strDisplayName.substr(i + 2, j - i - 2);
    if (!IsDeviceNamePart(strPart))
        return;
    std::string strBase = strDisplayName.substr(0, i);
    strDisplayName = strPart + " (" + strBase + ")";
    strPortName = strPart.rfind("COM", 0) == 0 ? strPart : "/dev/" + strPart;
    Trim(strDisplayName);
}

void EnumerateSerialDevices(CComPortList& list, const std::string& strDevRoot,
                            const std::string& strSysRoot) {
    for (const platform::SerialDeviceInfo& device : platform::ListSerialDevices(strDevRoot, strSysRoot)) {
        CComPortRecord record;
        record.strPortName = device.strPath;
        record.strDisplayName = device.strFriendlyName;
        SplitComFriendlyName(record.strPortName, record.strDisplayName);
        // The split puts "/dev/" before a tty name whatever strDevRoot was, so the device's own
        // path goes back in.
        if (record.strPortName.rfind("COM", 0) != 0)
            record.strPortName = device.strPath;
        record.strDescription = device.strDescription;
        list.records.push_back(record);
    }
}

void EnumerateComPorts(CComPortList& list, bool bSkipOpenTest, const std::string& strDevRoot,
                       const std::string& strSysRoot) {
    list.records.clear();
    EnumerateSerialDevices(list, strDevRoot, strSysRoot);
    for (size_t i = 0; i < list.records.size();) {
        CComPortRecord& record = list.records[i];
        if (!bSkipOpenTest && record.strDisplayName.find("Bluetooth") == std::string::npos) {
            std::unique_ptr<platform::ISerialPort> pPort = platform::CreateSerialPort();
            std::string strError;
            if (!pPort->Open(platform::SerialDevicePath(record.strPortName), strError)) {
                // Erasing moves the next record to index i, so i must not advance, and the
                // reference record must not be used again.
                list.records.erase(list.records.begin() + long(i));
                continue;
            }
        }
        ++i;
    }
    for (CComPortRecord& record : list.records) {
        // The display name is filled first because the description falls back on it: "ttyUSB0
        // (FTDI USB Serial)" then gives the description "ttyUSB0".
        if (record.strDisplayName.empty())
            record.strDisplayName = record.strSecond;
        if (record.strDescription.empty())
            record.strDescription = record.strDisplayName;
        StripTrailingParenthesis(record.strDescription);
    }
}
