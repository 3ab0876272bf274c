// The serial link and the serial infrared tower. The port is the termios port of platform/; a
// watch thread waits on it (poll on the port and a stop descriptor) and moves every received
// byte, time-stamped, into g_serialReceiveRing. The device, the write buffer and the watch
// thread exist once per process.
#pragma once
#include "link/comm_link.h"
#include "platform/serial_port.h"

#include <memory>

constexpr int kSerialBufferSize = 1500;

// The open device (g_hCommDevice), null when closed.
extern std::unique_ptr<platform::ISerialPort> g_pCommDevice;

class CCommLinkSerial : public CCommLinkMessaging {
  public:
    ~CCommLinkSerial() override;
    void Close() override;
    bool IsSerialPort() override { return true; }
    void ResetCounters() override;
    bool GetCounters(int (&anRecord)[5]) override;
    bool IsTransmitComplete() override;
    void Purge() override;
    bool SetupPort(int nBaudIndex, int nParity, std::string& strErrorText, bool bResetStatistics,
                   bool bReportErrors) override;
    bool ReadRaw(CReceiveRingBuffer& into, int nCount) override { return ReadExpected(into, nCount); }
    bool SetRts(bool bOff) override;
    bool GetCts() override;
    bool WriteRaw(int nCount, int& nWritten) override;
    void StopWatchThread();
};

class CCommLinkSerialTower : public CCommLinkSerial {
  public:
    ~CCommLinkSerialTower() override;
    bool IsIrTower() override { return true; }
    void GetSettingsText(bool bComplement, std::string& strText) override;
    bool CheckTowerPresent() override;
    void GetSizeLimits(int& nFirst, int& nSecond) override {
        nFirst = 23;
        nSecond = 30;
    }
    bool IsTowerLink() override { return true; }
    int GetCarrierFrequency() override { return 38; }
    bool IsBaudIndexSupported(int nIndex) override { return nIndex == 0 || nIndex == 1; }
    bool EchoesOwnOutput() override { return true; }
    bool NeedsKeepAlive() override { return true; }
};

// Closes the device under "Messaging" (the USB tower shares it).
void CloseSerialPort();
// At trace level 3: "<text>: <system error text>" in colour 20.
void ReportCommError(const std::string& strText);
// Appends n bytes of the read buffer to the shared ring, the last stamped nEndTime.
void AddReceivedBytes(int n, int64_t nEndTime, int64_t nPerByteInterval, int64_t& nUsedInterval);
// The read buffer of the serial read path (shared with the USB tower).
uint8_t* SerialReadBuffer();
// The write buffer WriteBytes fills for WriteRaw (shared with the USB tower).
uint8_t* SerialWriteBuffer();
// The watch thread runs.
bool IsWatchThreadRunning();
// The watch thread found the port gone (a pulled cable, an unplugged adapter) since it started.
bool IsSerialPortLost();
// How often the watch thread has woken since the process started.
long WatchThreadWakeCount();
// Resets the process-wide serial state (a new byte-stream link does).
void ResetSerialState();
