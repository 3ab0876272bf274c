// veltra-probe link --platform RCX --port PATH [--program-folder DIR] MESSAGE...
// veltra-probe link --platform NXT|TETRIX --transport sim|usb|bluetooth [--program-folder DIR] MESSAGE...
// On RCX it opens a robot window without a screen and lets idle passes connect it (port, tower,
// baud search, robot configuration), printing its status lines ("status: ") and message boxes
// ("message: "); then sends each message through the window and prints one line per message:
// the reply bytes in hexadecimal, or "failed: " and the link's reason. A message is its
// bytes in hexadecimal ("10", "12 00 05" or "120005"), optionally followed by "/N" for a reply
// length that its opcode does not tell. On NXT the link connects as its window would, over the
// chosen transport only ("sim": one simulated brick, "Brick1", on USB), and prints the brick it
// opened first ("brick: <name>").
#include "core/info_output.h"
#include "core/link_services.h"
#include "core/opcodes.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "link/comm_link.h"
#include "link/message_log.h"
#include "link/nxt_link.h"
#include "link/usb_tower_link.h"
#include "platform/modal.h"
#include "platform/nxt/nxt_bluetooth.h"
#include "platform/nxt/nxt_transport.h"
#include "platform/nxt/nxt_usb.h"
#include "probe_settings.h"
#include "robot_tools/comm_window.h"
#include "sim/nxt_brick.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: veltra-probe link --platform RCX --port PATH [--program-folder DIR] MESSAGE...\n"
        "       veltra-probe link --platform NXT|TETRIX --transport sim|usb|bluetooth [--program-folder DIR] "
        "MESSAGE...\n"
        "  MESSAGE: hexadecimal bytes (\"12 00 05\" or \"120005\"), optionally \"/N\" reply bytes\n");
    return 2;
}

class CProbeLogShell : public IShellServices {
  public:
    CDocumentWithText* GetMessageLogDocument() override { return &log; }
    // The newest line that tells why an exchange failed.
    std::string LastReason() const {
        for (int n = log.GetLineCount() - 1; n >= 0; --n) {
            std::string strLine = log.GetLineString(n);
            size_t i = strLine.find(' ', strLine.find_first_not_of(' '));
            std::string strText = i == std::string::npos ? strLine : strLine.substr(i + 1);
            if (!strText.empty() && strText.rfind("Send  Message", 0) != 0 &&
                strText.rfind("Retry (", 0) != 0)
                return strText;
        }
        return "no reply";
    }
    CDocumentTextFile log;
};

// The reply length of a robot message: by its opcode, or by the count it asks for.
int CatalogueReplyLength(const std::vector<uint8_t>& msg) {
    auto at = [&](size_t i) { return i < msg.size() ? int(msg[i]) : 0; };
    switch (msg[0] & 0xF7) {
    case opcDebugGetStatus:
        return at(2) + 1;
    case opcUploadMemoryContents:
        return at(3) + 1;
    case opcUploadMemoryContentsBig:
        return at(5) + 1;
    case opcUploadGlobals:
        return 1 + 2 * at(3);
    case opcUploadDatalog:
        return 1 + 3 * (at(3) | (at(4) << 8));
    case opcSystemFunction:
        return at(1) == 0x19 ? 2 + 4 * at(2) : ReplyLengthForOpcode(msg[0]);
    case opcUploadTimers:
        return 25;
    default:
        return ReplyLengthForOpcode(msg[0]);
    }
}

bool ParseMessage(const std::string& strArg, std::vector<uint8_t>& bytes, int& nReplyLength) {
    bytes.clear();
    nReplyLength = 0;
    std::string strHex = strArg;
    size_t nSlash = strArg.find('/');
    if (nSlash != std::string::npos) {
        strHex = strArg.substr(0, nSlash);
        try {
            nReplyLength = std::stoi(strArg.substr(nSlash + 1));
        } catch (...) {
            return false;
        }
        if (nReplyLength < 1 || nReplyLength > 1000)
            return false;
    }
    std::string strDigits;
    for (char c : strHex) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            strDigits.push_back(c);
        else if (c != ' ')
            return false;
    }
    if (strDigits.empty() || strDigits.size() % 2 || strDigits.size() > 2 * 300)
        return false;
    for (size_t i = 0; i < strDigits.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(strDigits.substr(i, 2), nullptr, 16)));
    if (nReplyLength == 0)
        nReplyLength = CatalogueReplyLength(bytes);
    return true;
}

std::string Hex(const std::string& strBytes) {
    std::string strText;
    char szByte[4];
    for (char c : strBytes) {
        std::snprintf(szByte, sizeof szByte, "%02X", unsigned(uint8_t(c)));
        if (!strText.empty())
            strText += ' ';
        strText += szByte;
    }
    return strText;
}

// Sends each message over the link; one line each.
int SendMessages(CCommLinkHandler& link, const std::vector<std::string>& messages,
                 const std::function<std::string()>& reason) {
    int nResult = 0;
    for (const std::string& strMessage : messages) {
        std::vector<uint8_t> bytes;
        int nReplyLength = 0;
        if (!ParseMessage(strMessage, bytes, nReplyLength)) {
            std::printf("failed: not a message: '%s'\n", strMessage.c_str());
            nResult = 1;
            continue;
        }
        platform::CNamedLockGuard lock(g_commLinkLock);
        if (link.SendMessageAndGetReply(bytes.data(), int(bytes.size()), nReplyLength, 3,
                                        link.bComplementSend, link.bComplementReply)) {
            std::printf("%s\n", Hex(link.strLinkReply).c_str());
        } else {
            std::printf("failed: %s\n", reason().c_str());
            nResult = 1;
        }
    }
    return nResult;
}

int RunNxtLink(const std::string& strTransport, const std::vector<std::string>& messages) {
    std::unique_ptr<sim::CSimNxtWorld> pWorld;
    if (strTransport == "sim") {
        pWorld = std::make_unique<sim::CSimNxtWorld>();
        pWorld->AddBrick("Brick1", "001653A1B2C3")->bInBluetoothReach = false;
    } else if (strTransport == "usb") {
        platform::nxt::SetNxtBuses({platform::nxt::MakeUsbNxtBus()});
    } else {
        platform::nxt::SetNxtBuses({platform::nxt::MakeBluetoothNxtBus()});
    }
    // Only the chosen transport: USB opens any brick there; Bluetooth searches and pairs.
    bool bBluetooth = strTransport == "bluetooth";
    theSettings.CheckAnyUSBConnection = bBluetooth ? 0 : 1;
    theSettings.UseLastSelectedNxt = 2;
    theSettings.NxtLinkSelection = bBluetooth ? 1 : 0;
    std::unique_ptr<CCommLinkNxt> pLink(CreateNxtLink(nullptr));
    std::string strError;
    bool bCancelled = false;
    int nResult = 0;
    if (!pLink->Connect(strError, bCancelled)) {
        std::printf("failed: %s\n", strError.empty() ? "no NXT brick opened" : strError.c_str());
        nResult = 1;
    } else {
        char szName[256] = {};
        int a = 0, b = 0, c = 0;
        pLink->GetNxtTransport()->getDeviceInfo(szName, a, b, c);
        std::printf("brick: %s\n", szName);
        platform::nxt::CKestrafon* pTransport = pLink->GetNxtTransport();
        nResult = SendMessages(*pLink, messages, [pTransport] { return pTransport->lastErrorText(); });
    }
    pLink.reset();
    platform::nxt::SetNxtBuses({});
    return nResult;
}

// The robot window the probe opens: a messaging-test window, which connects and then only
// sends what it is asked to.
class CProbeLinkWindow : public CCommWindowDlg {
  public:
    int GetDialogTemplateId() override { return 159; }
    std::string GetWindowName() override { return "TestMessagingDisplay"; }
    int GetWindowKind() override { return 10; }
    void AbortOperation() override { bCancelled = true; }
    bool IdleStep(int /*nIdleCount*/) override { return !OpenStep(false); }

  protected:
    void OnStatusHistoryChanged() override {
        CCommWindowDlg::OnStatusHistoryChanged();
        std::vector<std::string> history = GetStatusHistory();
        if (!history.empty() && history.back() != m_strLastPrinted) {
            m_strLastPrinted = history.back();
            std::printf("status: %s\n", m_strLastPrinted.c_str());
        }
    }

  private:
    std::string m_strLastPrinted;
};

// Message boxes are printed on one line and answered with their default button.
class CProbeModalHook : public platform::IModalHook {
  public:
    platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
        std::string strText = request.strText; // one line, as the box's wrapping undone
        for (char& c : strText)
            if (c == '\n' || c == '\t')
                c = ' ';
        std::printf("message: %s\n", strText.c_str());
        return platform::DefaultAnswer(request);
    }
};

} // namespace

int RunLinkCommand(const std::vector<std::string>& args) {
    std::string strPlatform = "RCX", strPort, strFolder, strTransport;
    std::vector<std::string> messages;
    for (size_t i = 0; i < args.size(); ++i) {
        bool bHasValue = i + 1 < args.size();
        if (args[i] == "--platform" && bHasValue)
            strPlatform = args[++i];
        else if (args[i] == "--port" && bHasValue)
            strPort = args[++i];
        else if (args[i] == "--transport" && bHasValue)
            strTransport = args[++i];
        else if (args[i] == "--program-folder" && bHasValue)
            strFolder = args[++i];
        else if (args[i].rfind("--", 0) == 0)
            return Usage();
        else
            messages.push_back(args[i]);
    }
    int nPlatform = ProbePlatformType(strPlatform);
    if (nPlatform < 0)
        return Usage();
    if (nPlatform != 0) {
        if (strTransport != "sim" && strTransport != "usb" && strTransport != "bluetooth")
            return Usage();
        LoadProbeSettings(strFolder, nPlatform);
        theSettings.FirstCommunication = 0;
        if (theSettings.bTraceTowerMessages < 1)
            theSettings.bTraceTowerMessages = 1;
        CProbeLogShell shell;
        SetShellServices(&shell);
        int nResult = RunNxtLink(strTransport, messages);
        SetShellServices(nullptr);
        return nResult;
    }
    if (strPort.empty())
        return Usage();
    LoadProbeSettings(strFolder, 0);
    theSettings.RCXCommPort = strPort;
    theSettings.FirstCommunication = 0;
    if (theSettings.bTraceTowerMessages < 1)
        theSettings.bTraceTowerMessages = 1; // the failure texts are log lines
    CProbeLogShell shell;
    SetShellServices(&shell);

    RegisterUsbTowerLink(); // "\\.\LEGOTOWER1" is the USB tower
    CProbeModalHook hook;
    platform::IModalHook* pPreviousHook = platform::SetModalHook(&hook);

    // As the application opens a robot window: the gate, the window, its link, then idle passes.
    int nResult = 0;
    CloseCommWindow(false);
    auto* pWindow = new CProbeLinkWindow;
    // The reason a failed connect gives: the link's last error, kept past the link's end.
    std::string strLastError;
    if (!pWindow->CreateAndShow()) {
        std::printf("failed: no link for port '%s'\n", strPort.c_str());
        pWindow->Close(true);
        nResult = 1;
    } else {
        for (int nPass = 0; GetActiveCommWindowDlg() == pWindow && pWindow->nLinkState != LINK_CONNECTED;
             ++nPass) {
            RunCommWindowIdle(2 + nPass);
            if (g_pCurrentLink)
                strLastError = g_pCurrentLink->strLastCommError;
            if (GetActiveCommWindowDlg() == pWindow)
                pWindow->DispatchPostedMessages();
        }
        if (GetActiveCommWindowDlg() != pWindow) {
            std::printf("failed: %s\n", strLastError.empty() ? "no connection" : strLastError.c_str());
            nResult = 1;
        }
    }
    if (nResult == 0) {
        // The window's one send path takes "Messaging" itself.
        for (const std::string& strMessage : messages) {
            std::vector<uint8_t> bytes;
            int nReplyLength = 0;
            if (!ParseMessage(strMessage, bytes, nReplyLength)) {
                std::printf("failed: not a message: '%s'\n", strMessage.c_str());
                nResult = 1;
                continue;
            }
            if (pWindow->SendMessageAndGetReply(bytes.data(), int(bytes.size()), nReplyLength, 3)) {
                std::printf("%s\n", Hex(pWindow->LinkReply()).c_str());
            } else {
                std::printf("failed: %s\n", shell.LastReason().c_str());
                nResult = 1;
            }
        }
        pWindow->Close(true);
    }
    platform::SetModalHook(pPreviousHook);
    SetShellServices(nullptr);
    return nResult;
}
