// A USB infrared tower for tests: its bytes go to the simulated RCX's pseudo-terminal, and the
// echo the simulated serial tower gives back is taken off again (the USB tower hears nothing of
// its own transmission). It keeps the settings it was given and can refuse functions on cue; what
// the real tower has no request for it refuses always.
#pragma once
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/usb_tower.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <string>

class CFakeUsbTower : public platform::IUsbTowerDevice {
  public:
    explicit CFakeUsbTower(std::string strPath) : m_strPath(std::move(strPath)) {}
    bool Open(std::string& strError) {
        m_pPort = platform::CreateSerialPort();
        return m_pPort->Open(m_strPath, strError) && m_pPort->Setup(2400, 2, 8, 1, strError);
    }
    ~CFakeUsbTower() override {
        if (s_pOpen == this)
            s_pOpen = nullptr;
    }

    bool Read(uint8_t* pBytes, int nMax, int& nRead) override {
        nRead = 0;
        while (nRead == 0) {
            int n = m_pPort->Read(pBytes, nMax, 0);
            // The tower's read waits a little for a byte: on a virtual clock that time passes.
            if (n <= 0 && s_pClock)
                s_pClock->SleepMsec(0);
            if (n < 0)
                return Fail("Read");
            nRawRead += n;
            if (n == 0)
                return true;
            int nEcho = std::min(n, m_nEchoPending);
            m_nEchoPending -= nEcho;
            nRead = n - nEcho;
            std::memmove(pBytes, pBytes + nEcho, size_t(nRead));
        }
        return true;
    }
    bool Write(const uint8_t* pBytes, int nCount, int& nWritten) override {
        nWritten = 0;
        if (Refuses("Write"))
            return false;
        int n = m_pPort->Write(pBytes, nCount);
        if (n < 0)
            return Fail("Write");
        nWritten = n;
        m_nEchoPending += n;
        return n == nCount;
    }
    // The bytes taken off the robot's line: read, or waiting to be read.
    int64_t Taken() const {
        int nQueued = m_pPort ? m_pPort->QueuedInput() : 0;
        return nRawRead.load() + (nQueued > 0 ? nQueued : 0);
    }
    std::atomic<int64_t> nRawRead{0};

    bool CancelIo() override { return !Refuses("CancelIo"); }
    bool SetIRSpeed(int nTransmit, int nReceive) override {
        if (onSet)
            onSet();
        if (Refuses("SetIRSpeed"))
            return false;
        nTransmitSpeed = nTransmit;
        nReceiveSpeed = nReceive;
        return true;
    }
    bool GetIRSpeed(int& nTransmit, int& nReceive) override {
        nTransmit = nTransmitSpeed;
        nReceive = nReceiveSpeed;
        return !Refuses("GetIRSpeed");
    }
    bool SetRange(int nRange) override {
        if (Refuses("SetRange") || (nRange == platform::TOWER_RANGE_LONG && !bLongRange))
            return Fail("SetRange");
        this->nRange = nRange;
        return true;
    }
    bool GetRange(int& nRangeOut) override {
        nRangeOut = nRange;
        return !Refuses("GetRange");
    }
    bool GetLinkMode(int& nMode) override {
        nMode = platform::TOWER_MODE_IR;
        return !Refuses("GetLinkMode");
    }
    // The real tower has no request for these: refused as it refuses them.
    bool SetCarrierFrequency(int) override { return Unknown("SetCarrierFrequency"); }
    bool GetCarrierFrequency(int&) override { return Unknown("GetCarrierFrequency"); }
    bool SetCarrierDutyCycle(int, int) override { return Unknown("SetCarrierDutyCycle"); }
    bool GetCarrierDutyCycle(int, int&) override { return Unknown("GetCarrierDutyCycle"); }
    bool SetTimeouts(int nFirst, int nBetween, int nWrite) override {
        anTimeouts[0] = nFirst;
        anTimeouts[1] = nBetween;
        anTimeouts[2] = nWrite;
        return !Refuses("SetTimeouts");
    }
    bool GetTimeouts(int& nFirst, int& nBetween, int& nWrite) override {
        nFirst = anTimeouts[0];
        nBetween = anTimeouts[1];
        nWrite = anTimeouts[2];
        return !Refuses("GetTimeouts");
    }
    bool ResetCommStats() override { return Unknown("ResetCommStats"); }
    bool GetCommStats(uint32_t (&)[3]) override { return Unknown("GetCommStats"); }
    bool GetVersion(platform::UsbTowerVersion& version) override {
        version = platform::UsbTowerVersion();
        version.nFirmwareMajor = 1;
        return !Refuses("GetVersion");
    }
    bool GetCopyright(std::string& strText) override {
        strText = "fake tower";
        return !Refuses("GetCopyright");
    }
    bool GetCredits(std::string& strText) override {
        strText = "tests";
        return !Refuses("GetCredits");
    }
    std::string LastErrorText() const override { return m_strError; }

    // What the link set.
    int nTransmitSpeed = 0, nReceiveSpeed = 0, nRange = 0;
    int anTimeouts[3] = {-1, -1, -1};
    bool bLongRange = true;
    std::set<std::string> refused; // functions that fail
    std::function<void()> onSet;   // called on every speed change

    // The tower the link opened last, and where it relays to.
    static inline CFakeUsbTower* s_pOpen = nullptr;
    static inline IClock* s_pClock = nullptr;
    static inline std::string s_strRelayPath;
    static inline bool s_bLongRange = true;
    static std::unique_ptr<platform::IUsbTowerDevice> OpenForLink(const std::string&, std::string& strError) {
        auto p = std::make_unique<CFakeUsbTower>(s_strRelayPath);
        p->bLongRange = s_bLongRange;
        if (!p->Open(strError))
            return nullptr;
        s_pOpen = p.get();
        return p;
    }

  private:
    bool Unknown(const char* pszFunction) {
        m_strError = platform::NoTowerRequestText(pszFunction);
        return false;
    }
    bool Refuses(const char* pszFunction) {
        if (!refused.count(pszFunction))
            return false;
        Fail(pszFunction);
        return true;
    }
    bool Fail(const char* pszFunction) {
        m_strError = std::string("fake tower refused ") + pszFunction;
        return false;
    }
    std::string m_strPath;
    std::unique_ptr<platform::ISerialPort> m_pPort;
    int m_nEchoPending = 0;
    std::string m_strError;
};
