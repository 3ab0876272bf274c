// The NXT link: the current link on NXT and TETRIX. It has no byte stream of its own; every
// exchange goes through one NXT transport object, made when the link connects and released when
// it closes. Which brick it opens follows three settings: any brick on USB, the brick used last
// (by USB, or straight by Bluetooth), and a Bluetooth search with pairing.
#pragma once
#include "link/comm_link.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ILinkWindow;

// What the user sees while the user-interface thread blocks on a brick: the wait cursor and the
// wait popup. The robot tools register the window side; without it nothing is shown.
class INxtLinkWaitUi {
  public:
    virtual ~INxtLinkWaitUi() = default;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    virtual void ShowWaitPopup(const std::string& /*strCaption*/, const std::string& /*strText*/) {}
    virtual void HideWaitPopup() {}
    // A slow call (Bluetooth search, pairing, connect) with the popup up. The window side runs it
    // on a helper thread so that the user-interface thread keeps painting.
    virtual bool RunWithWaitPopup(const std::string& strCaption, const std::string& strText,
                                  const std::function<bool()>& fnCall) {
        ShowWaitPopup(strCaption, strText);
        bool bResult = fnCall();
        HideWaitPopup();
        return bResult;
    }
};
// Installs the wait side; answers the one it replaced.
INxtLinkWaitUi* SetNxtLinkWaitUi(INxtLinkWaitUi* pUi);

// The OK/Cancel reminder before a Bluetooth pairing; the button pressed (IDCANCEL is 2).
int RemindNxtBluetoothButton(const std::string& strResource);

// The message a transport reported sent last, for the describer of the reply that follows it;
// the owner of the transport (the link, or a window with a transport of its own) keeps it.
struct CNxtSentRecord {
    std::mutex lock;
    std::vector<uint8_t> sent;
    int nReplyLength = 0;
};

// What the battery check after opening a brick found.
enum ENxtBatteryCheck : int {
    NXT_BATTERY_GOOD = 0,
    NXT_BATTERY_NO_ANSWER = 1,
    NXT_BATTERY_TOO_LOW = 2,
};

class CCommLinkNxt : public CCommLinkHandler {
  public:
    ~CCommLinkNxt() override;
    void Close() override;
    bool IsOpen() override { return m_pTransport != nullptr; }
    bool Open(std::string& strErrorText) override;
    bool Connect(std::string& strErrorText, bool& bCancelled) override;
    bool StartProgram(const char* pszName, bool bFlag) override;
    bool GetCurrentProgramName(std::string& strName) override;
    platform::nxt::CKestrafon* GetNxtTransport() override { return m_pTransport; }
    bool SendMessageAndGetReply(const uint8_t* pMsg, int nLength, int nReplyLength, int nAttempts,
                                bool bComplementSend, bool bComplementReply) override;

    // The steps of Connect, each on the transport that Connect made.
    bool OpenAnyUsbBrick(const std::string& strLast, std::string& strResource);
    bool OpenLastUsbBrick(const std::string& strLast, std::string& strResource);
    bool PairAndOpenBluetoothBrick(std::string& strResource, bool& bCancelled);
    bool OpenBluetoothBrickBySearch(const std::string& strLast, std::string& strResource, bool& bCancelled);
    // An ENxtBatteryCheck (volts set for the text).
    int CheckNxtBattery(double& fVolts);

  private:
    bool SearchNxtBricks(std::string& strFirst, bool bBluetooth, int nSeconds);
    bool OpenNxtBrickResource(const std::string& strResource);
    void RecordBrick(const std::string& strResource, const char* pszLogFormat);
    void WarnIfDifferentNxtBrick(const std::string& strLast, const std::string& strResource);
    bool OpenFirstUsbBrick(const std::string& strLast, bool bOnlyLast, std::string& strResource);

    CNxtSentRecord m_sentRecord;
    platform::nxt::CKestrafon* m_pTransport = nullptr;
};

// Makes the NXT link as the current link for the window that opens it.
CCommLinkNxt* CreateNxtLink(ILinkWindow* pWindow);
// A transport with the NXT link's callbacks (abort, sent and reply described, text logged), for
// the windows that own one of their own; the record pairs each reply with its message and
// outlives the transport.
platform::nxt::CKestrafon* AllocateNxtLinkTransport(int nTraceLevel, CNxtSentRecord& sentRecord);
// Passes a changed trace level to the open transport of the current link.
void SetNxtTraceLevelIfOpen(int nLevel);
