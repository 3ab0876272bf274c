// Serial ports: the byte pipe under the serial infrared tower. One interface with what the
// link calls (open, line set-up, reads with a time-out, writes, purge, RTS, CTS, error counts)
// and its termios implementation. A pseudo-terminal has no modem lines; there CTS follows RTS,
// so a simulated tower on a pseudo-terminal answers the presence test like a real one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the line reported since the last look: receive errors, breaks, and changes of the modem
// lines (CTS, DSR and the carrier detect, RLSD).
struct SerialErrorCounts {
    int nOverruns = 0;       // the port's own character buffer
    int nBufferOverruns = 0; // the driver's input buffer
    int nFraming = 0;
    int nParity = 0;
    int nBreaks = 0;
    int nCtsChanges = 0;
    int nDsrChanges = 0;
    int nRlsdChanges = 0;
};

class ISerialPort {
  public:
    virtual ~ISerialPort() = default;
    // Opens an existing device for reading and writing, exclusively; strError gets the system's
    // error text on failure.
    virtual bool Open(const std::string& strDevice, std::string& strError) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Speed in bit/s, parity 0 none, 1 even, 2 odd; data bits 5 to 8, stop bits 1 or 2. Speeds
    // that the port cannot run (128,000 and 250,000 among them) are refused with a text.
    virtual bool Setup(int nBaud, int nParity, int nDataBits, int nStopBits, std::string& strError) = 0;
    // Waits at most nTimeoutMsec (0: does not wait) for input and reads what is there, up to nMax
    // bytes. Answers the count, 0 when nothing came, -1 when the port failed (strError says why).
    virtual int Read(uint8_t* pBytes, int nMax, int nTimeoutMsec) = 0;
    // Answers the bytes written, -1 on failure.
    virtual int Write(const uint8_t* pBytes, int nCount) = 0;
    // Bytes waiting to be read, -1 on failure.
    virtual int QueuedInput() = 0;
    // Discards pending input and output.
    virtual bool Purge() = 0;
    virtual bool SetRts(bool bOn) = 0;
    virtual bool GetCts(bool& bOn) = 0;
    // Receive errors since the last call.
    virtual SerialErrorCounts TakeErrorCounts() = 0;
    // The descriptor a watcher waits on (poll); -1 when closed.
    virtual int GetDescriptor() const = 0;
    // The text of the last failure.
    virtual std::string LastErrorText() const = 0;
};

std::unique_ptr<ISerialPort> CreateSerialPort();

// The system's error text of an errno value: "Err\t%d(0x%X):\t%s".
std::string SystemErrorText(int nError);

// Test seam for the modem lines of a pseudo-terminal: when set, the CTS of a pseudo-terminal
// is what the function answers for the device and the RTS last set, instead of RTS itself.
using PfnPseudoTerminalCts = bool (*)(const std::string& strDevice, bool bRts);
PfnPseudoTerminalCts SetPseudoTerminalCtsSeam(PfnPseudoTerminalCts pfn);

// ---- Port names ----
// "\\.\LEGOTOWER1" and its siblings name the USB infrared tower.
bool IsUsbTowerPortName(const std::string& strPort);
// A stored "COMn" of the Windows program is /dev/ttyS<n-1>; anything else is a device path.
std::string SerialDevicePath(const std::string& strPort);
// Whether the name can be a serial tower's port: "COMn" or a device path.
bool IsSerialPortName(const std::string& strPort);

// A serial device of the machine as the port list shows it.
struct SerialDeviceInfo {
    std::string strPath;         // /dev/ttyUSB0, /dev/serial/by-id/..., /dev/rfcomm0
    std::string strFriendlyName; // what udev calls it, "" when nothing is known
    std::string strDescription;
    bool bBluetooth = false;
};
// /sys/class/tty devices with a driver, /dev/serial/by-id links, /dev/rfcomm*, /dev/ttyUSB* and
// /dev/ttyACM*; each device once.
// The roots can be moved for tests.
std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& strDevRoot = "/dev",
                                                const std::string& strSysRoot = "/sys");

} // namespace platform
