// The serial link and the serial infrared tower. The port is the termios port of platform/; a
// watch thread of the link waits on it (poll on the port and a stop descriptor) and moves every
// received byte, time-stamped, into the link's port ring.
#pragma once
#include "link/comm_link.h"
#include "platform/serial_port.h"

#include <memory>

struct CSerialWatch;

class CCommLinkSerial : public CCommLinkMessaging {
  public:
    CCommLinkSerial();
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
    bool StartWatchThread(std::string& strError);
    bool IsWatchThreadRunning() const;
    // The watch thread found the port gone (a pulled cable, an unplugged adapter) since it started.
    bool IsPortLost() const { return bPortLost; }
    // How often the watch thread has woken since the link was made.
    long WatchWakeCount() const { return nWatchWakes; }

    std::atomic<bool> bPortLost{false};
    std::atomic<long> nWatchWakes{0};

  private:
    // Shared with the watch thread, which may outlive a link whose thread would not stop.
    std::shared_ptr<CSerialWatch> m_pWatch;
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

// The current link's port was found gone by its watch thread.
// The text of the first receive error the counts hold, in the order the line reports them
// ("Break condition detected. ", "Framing error. ", ...); empty when there is none.
std::string SerialLineErrorText(const platform::SerialErrorCounts& counts);
// The line's events in the counts, one part each ("Line status error occurred. ", "CTS changed
// state. ", ...); empty when none happened.
std::string SerialLineEventText(const platform::SerialErrorCounts& counts);

bool IsSerialPortLost();
// How often the current link's watch thread has woken.
long WatchThreadWakeCount();
