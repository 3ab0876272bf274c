// The USB infrared tower as a small device interface: byte reads and writes through its
// endpoints and the tower's own settings. The real device is driven with libusb-1.0 (vendor
// 0x0694, product 0x0001); tests install a factory that gives their own device. A function for
// which the tower has no request we know answers false with a text that says so.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct UsbTowerVersion {
    int nDriverMajor = 0, nDriverMinor = 0, nDriverBuild = 0;
    int nFirmwareMajor = 0, nFirmwareMinor = 0, nFirmwareBuild = 0;
};

// The tower's link modes, speeds (one bit each) and ranges, with the values callers store.
enum : int { TOWER_MODE_VLL = 1, TOWER_MODE_IR = 2, TOWER_MODE_IRC = 4 };
enum : int { TOWER_SPEED_2400 = 8, TOWER_SPEED_4800 = 16, TOWER_SPEED_9600 = 32 };
enum : int { TOWER_RANGE_SHORT = 1, TOWER_RANGE_MEDIUM = 2, TOWER_RANGE_LONG = 3 };

class IUsbTowerDevice {
  public:
    virtual ~IUsbTowerDevice() = default;
    // One read of what the tower holds, at most nMax bytes; nothing there is a success with 0.
    virtual bool Read(uint8_t* pBytes, int nMax, int& nRead) = 0;
    virtual bool Write(const uint8_t* pBytes, int nCount, int& nWritten) = 0;
    // Abandons transfers in progress.
    virtual bool CancelIo() = 0;
    virtual bool SetIRSpeed(int nTransmit, int nReceive) = 0;
    virtual bool GetIRSpeed(int& nTransmit, int& nReceive) = 0;
    virtual bool SetRange(int nRange) = 0;
    virtual bool GetRange(int& nRange) = 0;
    virtual bool GetLinkMode(int& nMode) = 0;
    virtual bool SetCarrierFrequency(int nKHz) = 0;
    virtual bool GetCarrierFrequency(int& nKHz) = 0;
    virtual bool SetCarrierDutyCycle(int nRange, int nValue) = 0;
    virtual bool GetCarrierDutyCycle(int nRange, int& nValue) = 0;
    // Read time-outs (first byte, between bytes) and the write time-out, in milliseconds.
    virtual bool SetTimeouts(int nFirst, int nBetween, int nWrite) = 0;
    virtual bool GetTimeouts(int& nFirst, int& nBetween, int& nWrite) = 0;
    virtual bool ResetCommStats() = 0;
    // The three counters of the tower's statistics.
    virtual bool GetCommStats(uint32_t (&anCounters)[3]) = 0;
    virtual bool GetVersion(UsbTowerVersion& version) = 0;
    virtual bool GetCopyright(std::string& strText) = 0;
    virtual bool GetCredits(std::string& strText) = 0;
    // The text of the last failure.
    virtual std::string LastErrorText() const = 0;
};

// Opens the tower for a "\\.\LEGOTOWERn" name (n-th tower found); null with a text on failure.
std::unique_ptr<IUsbTowerDevice> OpenUsbTowerDevice(const std::string& strPortName, std::string& strError);
using PfnOpenUsbTower = std::unique_ptr<IUsbTowerDevice> (*)(const std::string& strPortName,
                                                             std::string& strError);
// Tests give their own device; null restores the libusb one. Answers the one replaced.
PfnOpenUsbTower SetUsbTowerOpener(PfnOpenUsbTower pfn);

// The text of a tower function for which no request is known.
std::string NoTowerRequestText(const char* pszFunction);
// Whether the tower has a request for the function: the carrier frequency, the duty cycle and the
// statistics it has not; a caller describes those as unknown instead of asking.
bool UsbTowerHasRequest(const std::string& strFunction);

// The tower's USB transfers as the host controller carries them. An interrupt read takes one
// packet whole; a packet longer than the buffer is an overflow and its bytes are gone.
enum class EUsbTransfer { Done, TimedOut, Overflow, Failed };
class IUsbTowerBus {
  public:
    virtual ~IUsbTowerBus() = default;
    virtual EUsbTransfer InterruptIn(uint8_t* pBytes, int nLength, int& nDone, unsigned nTimeoutMsec) = 0;
    virtual EUsbTransfer InterruptOut(const uint8_t* pBytes, int nLength, int& nDone,
                                      unsigned nTimeoutMsec) = 0;
    // A vendor request answered by the device: the bytes of its reply, or -1.
    virtual int VendorIn(uint8_t nRequest, uint16_t nValue, uint8_t* pReply, int nLength,
                         unsigned nTimeoutMsec) = 0;
    // The text of the last failed transfer.
    virtual std::string ErrorText() const = 0;
};
// The tower driven over a bus: libusb's for the real device, a fake one in tests.
std::unique_ptr<IUsbTowerDevice> MakeUsbTowerOnBus(std::unique_ptr<IUsbTowerBus> pBus);

} // namespace platform
