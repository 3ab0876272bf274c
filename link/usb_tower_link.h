// The RCX link through the USB infrared tower: the byte protocol of the serial links with plain
// reads and writes on the tower device (no watch thread) and the tower's own settings (speed,
// range, carrier, time-outs, counters) through platform's tower device.
#pragma once
#include "link/comm_link.h"
#include "platform/usb_tower.h"

#include <memory>
#include <string>

class CCommLinkUsbTower : public CCommLinkMessaging {
  public:
    CCommLinkUsbTower();
    ~CCommLinkUsbTower() override;

    void Close() override;
    bool IsOpen() override;
    bool Open(std::string& strErrorText) override;
    bool IsSerialPort() override { return false; }
    bool IsIrTower() override { return true; }
    void ResetCounters() override;
    bool GetCounters(int (&anRecord)[5]) override;
    void GetSettingsText(bool bComplement, std::string& strText) override;
    bool IsUsbTower() override { return true; }
    void GetSizeLimits(int& nFirst, int& nSecond) override {
        nFirst = 23;
        nSecond = 30;
    }
    void Purge() override;
    bool IsTowerLink() override { return true; }
    void SetTransmitRange(int nRange, int& nApplied) override;
    void SetCarrierFrequency(int& nKHz) override;
    void SetTimeouts(int nFirst, int nBetween, int nWrite) override;
    bool SetupPort(int nBaudIndex, int nParity, std::string& strErrorText, bool bResetStatistics,
                   bool bReportErrors) override;
    int GetCarrierFrequency() override;
    bool IsBaudIndexSupported(int nIndex) override { return nIndex == 0 || nIndex == 1; }
    bool ReadRaw(CReceiveRingBuffer& into, int nCount) override;
    bool WriteRaw(int nCount, int& nWritten) override;
    virtual void SetCarrierDutyCycle(int nRange, int nValue);
    void ReportUsbDriverError(const char* pszFunction);

    int nDriverErrorsShown = 0;
    // The open tower, null when closed.
    std::unique_ptr<platform::IUsbTowerDevice> pUsbTower;

  private:
    // Closes the tower under "Messaging".
    void CloseUsbTower();
};

// The tower speed code for a baud index: 1 is 4800, 2 and 6 are 9600, any other 2400.
int UsbTowerSpeedForBaudIndex(int nBaudIndex);
// The carrier duty cycles {range, value} for a carrier frequency: none far from 38 and 76 kHz.
int UsbTowerDutyCycles(int nKHz, int (&anRanges)[3], int (&anValues)[3]);

// Makes CreateTowerLinkForPort give this link for "\\.\LEGOTOWER..." names.
void RegisterUsbTowerLink();
CCommLinkHandler* CreateUsbTowerLinkObject();

class CDocumentTextFile;
// The "USB Tower Info" report into the document: the tower's settings, six trial passes over
// speed and range (the settings put back afterwards), its capabilities and credits. It uses the
// robot window's open tower under the link lock, else opens the tower itself.
void BuildUsbTowerReport(CDocumentTextFile* pDocument);
