// The transport's operations. Each takes the object's lock, checks its arguments against the
// brick's limits before anything is sent, and turns every refusal, lost reply or malformed
// reply into false with a text; a lost brick (pulled cable) closes the connection and calls the
// abort callback, so a window's long operation stops instead of waiting on a dead pipe.
#include "platform/nxt/kestrafon.h"

#include "platform/nxt/nxt_protocol.h"
#include "platform/nxt/nxt_resource.h"
#include "platform/nxt/nxt_veltra_frame.h"
#include "platform/nxt/samba.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::nxt {

namespace {

// Exchange picks between these two by the kind of pipe: a Bluetooth brick gets three times as long
// to answer as one on USB.
constexpr int kReplyTimeoutMsec = 1000;
constexpr int kBluetoothReplyTimeoutMsec = 3000;
// The largest piece of file data for one OP_WRITE telegram. The three header bytes count against
// the telegram limit, so a longer header would have to lower this value too.
constexpr size_t kWriteChunk = kMaxTelegram - 3; // {type, opcode, handle}
constexpr size_t kReadChunk = kMaxTelegram - 6;  // {0x02, opcode, status, handle, count (2)}
// Checked in messageWrite before the length is put into its one-byte field.
constexpr size_t kMaxMailboxMessage = 59;
constexpr int kInputPorts = 4;
constexpr int kOutputPorts = 3;
constexpr int kMaxMailbox = 20;
constexpr size_t kMaxFileName = kFileNameLength - 1; // 15.3 and a terminator

// Each byte becomes three characters, so sz holds exactly two digits, the space and the
// terminator. The bytes {0x02, 0x9B} give "02 9B " with the trailing space; no bytes give an empty
// string.
std::string HexBytes(const uint8_t* p, size_t n) {
    std::string s;
    char sz[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(sz, sizeof sz, "%02X ", p[i]);
        s += sz;
    }
    return s;
}

// Both separators count, so "C:\robots\run.rxe" and "/home/robots/run.rxe" give "run.rxe". A path
// that ends in a separator gives an empty name, which ValidFileName refuses later in writeFile.
std::string BaseName(const std::string& strPath) {
    size_t n = strPath.find_last_of("/\\");
    return n == std::string::npos ? strPath : strPath.substr(n + 1);
}

bool EndsWith(const std::string& s, const std::string& strTail) {
    // The size test must come first: with a tail longer than s the unsigned subtraction would wrap
    // and compare would throw. The comparison is case-sensitive.
    return s.size() >= strTail.size() && s.compare(s.size() - strTail.size(), strTail.size(), strTail) == 0;
}

} // namespace

// Collects the buses but opens nothing; the object has no brick until openBrick succeeds.
// pCallbackContext goes back to the sent and reply callbacks unread, while the abort and text
// callbacks do not get it.
CKestrafon::CKestrafon(PFN_NXT_ABORT pfnAbort, PFN_NXT_MESSAGE_SENT pfnSent, PFN_NXT_REPLY_RECEIVED pfnReply,
                       PFN_NXT_LOG_TEXT pfnText, int nTraceLevel, void* pCallbackContext)
    : m_pfnAbort(pfnAbort), m_pfnSent(pfnSent), m_pfnReply(pfnReply), m_pfnText(pfnText),
      m_pCallbackContext(pCallbackContext), m_nTraceLevel(nTraceLevel), m_buses(GetNxtBuses()) {}

CKestrafon::~CKestrafon() {
    // Shutting down may still talk to the brick, because an unfinished file search has a handle to
    // close, so the callbacks must be usable until the destructor returns.
    shutdown();
}

// ---- helpers ---------------------------------------------------------------------------------

bool CKestrafon::Fail(int nCode, const std::string& strText) {
    // Returns false in every case so that callers can write "return Fail(...)". One field holds
    // both our NXT_ERROR codes and the brick's own status bytes, which lets stopProgram and the
    // file search compare it with STATUS values.
    m_nLastError = nCode;
    m_strLastError = strText;
    Trace(1, "NXT: " + strText);
    return false;
}

// Ordinary telegrams need a brick running its firmware, while downloadFirmware needs one in its
// boot loader; the two speak different protocols over the same kind of pipe. Each mismatch gets
// its own text, and "not open" is tested first because the mode is asked of the pipe.
bool CKestrafon::NeedBrick(bool bBootLoader) {
    if (!m_pPipe)
        return Fail(NXT_ERROR_NOT_OPEN, "No NXT brick is open");
    if (m_pPipe->IsBootLoader() != bBootLoader)
        return Fail(NXT_ERROR_ARGUMENT, bBootLoader ? "The open NXT brick is not in boot mode"
                                                    : "The open NXT brick is in boot mode");
    return true;
}

// Level 1 carries events and errors, level 2 adds the bytes of each telegram. The callback usually
// runs with the object's lock held: the same thread may call back into the object, since the mutex
// is recursive, but another thread has to wait.
void CKestrafon::Trace(int nLevel, const std::string& strText) {
    if (m_nTraceLevel >= nLevel && m_pfnText)
        m_pfnText(strText.c_str(), 15);
}

// Drops the state without sending anything: the search handle cannot be closed over a pipe that is
// gone. Everything is cleared before the callback runs, so a callback that asks isBrickOpen
// already gets false. Callers record the error first, so it can be read there as well.
void CKestrafon::LostBrick() {
    m_pPipe.reset();
    m_strOpenResource.clear();
    m_search = FileSearch();
    if (m_pfnAbort)
        m_pfnAbort();
}

// The one way to the brick for ordinary telegrams. There are three outcomes: no usable reply, a
// reply whose status is a refusal, and success. Reply bytes that did arrive stay in the caller's
// vector even when the result is false, and lsGetStatus depends on that. After a false result
// m_pPipe may be null, so callers test it before sending a clean-up telegram.
bool CKestrafon::Exchange(CTelegram& telegram, std::vector<uint8_t>& reply, size_t nReplyLength) {
    if (!NeedBrick())
        return false;
    Trace(2, "NXT send: " + HexBytes(telegram.Data().data(), telegram.Data().size()));
    int nTimeout = m_pPipe->IsBluetooth() ? kBluetoothReplyTimeoutMsec : kReplyTimeoutMsec;
    NxtResult result = NxtExchange(*m_pPipe, telegram, reply, nTimeout, nReplyLength);
    // Traced before the outcome is judged, so a refused or malformed reply shows up in the log
    // too.
    if (!reply.empty())
        Trace(2, "NXT reply: " + HexBytes(reply.data(), reply.size()));
    if (!result.bReplied) {
        // The pipe must be asked now, because LostBrick destroys it. Fail comes before LostBrick
        // so that the abort callback finds the reason already stored.
        bool bLost = m_pPipe->LastError() == EPipeError::Disconnected;
        Fail(result.strError.empty() ? NXT_ERROR_BAD_REPLY : NXT_ERROR_TRANSFER,
             result.strError.empty() ? "No reply from NXT brick" : result.strError);
        if (bLost)
            LostBrick();
        return false;
    }
    // The brick's status byte itself becomes the last error code; a refusal leaves the connection
    // open.
    if (result.nStatus != STATUS_SUCCESS)
        return Fail(result.nStatus, result.strError);
    // Only the code is cleared. The text of an earlier failure stays, so it means something only
    // while the code is not 0.
    m_nLastError = 0;
    return true;
}

// For telegrams whose reply holds nothing of interest beyond its status.
bool CKestrafon::Command(CTelegram& telegram) {
    std::vector<uint8_t> reply;
    return Exchange(telegram, reply);
}

// Accepts 1 to kMaxFileName printable ASCII characters, 0x20 to 0x7E, so a name fits its fixed
// field with room for the terminator. Wildcards such as "*.rxe" pass as well, which is why
// findFirstFile can check its pattern here.
bool CKestrafon::ValidFileName(const std::string& strName) {
    if (strName.empty() || strName.size() > kMaxFileName)
        return Fail(NXT_ERROR_ARGUMENT, "Illegal NXT file name '" + strName + "'");
    for (char c : strName)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return Fail(NXT_ERROR_ARGUMENT, "Illegal NXT file name '" + strName + "'");
    return true;
}

// Ports count from 0: with nPorts at 3 the values 0, 1 and 2 pass, while 3 and -1 fail.
bool CKestrafon::ValidPort(int nPort, int nPorts) {
    if (nPort < 0 || nPort >= nPorts)
        return Fail(NXT_ERROR_ARGUMENT, "Bad NXT port " + std::to_string(nPort));
    return true;
}

// Goes through Exchange, so it replaces the last error, and a successful close sets the code to 0.
// A caller that has an error to report must either save it before closing or call Fail after
// closing.
bool CKestrafon::CloseHandle(uint8_t nHandle) {
    CTelegram t(kSystemCommand, OP_CLOSE);
    t.U8(nHandle);
    return Command(t);
}

// ---- finding and opening bricks ------------------------------------------------------------

bool CKestrafon::searchForBricks(std::string& strFirst, bool bBluetooth, int nSeconds) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The old results go first, so after a search that finds nothing getNextBrickResource has
    // nothing stale to hand out.
    m_searchResults.clear();
    m_nNextResult = 0;
    strFirst.clear();
    // Each bus of the wanted kind appends to the same list, so the results of several buses form
    // one sequence.
    for (auto& pBus : m_buses)
        if (pBus->IsBluetooth() == bBluetooth)
            pBus->Search(nSeconds, m_searchResults);
    // The limit applies to Bluetooth only. The first kMaxBluetoothResources answers are kept in
    // the order they came.
    if (bBluetooth && m_searchResults.size() > kMaxBluetoothResources) {
        Trace(1, "NXT: more than " + std::to_string(kMaxBluetoothResources) +
                     " Bluetooth bricks answered; the rest are not listed");
        m_searchResults.resize(kMaxBluetoothResources);
    }
    if (m_searchResults.empty())
        return Fail(NXT_ERROR_NOT_FOUND,
                    bBluetooth ? "No NXT bricks found via Bluetooth" : "No NXT bricks found via USB");
    strFirst = m_searchResults[0];
    // The first result has just been handed out, so the walk goes on at index 1. With three bricks
    // found, this call returns number 0, two calls of getNextBrickResource return 1 and 2, and a
    // third returns false.
    m_nNextResult = 1;
    return true;
}

bool CKestrafon::getNextBrickResource(std::string& strResource) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    strResource.clear();
    // The end of the list is no error: the last error code and text stay as they were.
    if (m_nNextResult >= m_searchResults.size())
        return false;
    strResource = m_searchResults[m_nNextResult++];
    return true;
}

// Bluetooth buses are skipped, as boot mode is entered over USB only. Finding nothing is a plain
// false without an error text. The resource found still has to be given to openBrick.
bool CKestrafon::findBootModeBrick(std::string& strResource) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    strResource.clear();
    for (auto& pBus : m_buses)
        if (!pBus->IsBluetooth() && pBus->FindBootModeBrick(strResource))
            return true;
    return false;
}

bool CKestrafon::isBrickOpen() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_pPipe != nullptr;
}

bool CKestrafon::openBrick(const std::string& strResource, bool bMinimizeBluetoothAcks) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The old connection goes first whatever happens next, so a failed open leaves no brick open
    // rather than the previous one.
    closeBrick(false);
    m_bMinimizeAcks = bMinimizeBluetoothAcks;
    for (auto& pBus : m_buses) {
        // The first bus that recognises the resource decides. If its Open fails, no other bus is
        // tried.
        if (!pBus->Handles(strResource))
            continue;
        std::string strError;
        m_pPipe = pBus->Open(strResource, strError);
        // The bus reports a failure as text only, so the word "udev" in it is what marks a
        // permission problem. Rewording that message in the bus changes the code that callers see
        // here.
        if (!m_pPipe)
            return Fail(strError.find("udev") != std::string::npos ? NXT_ERROR_PERMISSION
                                                                   : NXT_ERROR_TRANSFER,
                        strError);
        m_strOpenResource = strResource;
        Trace(1, "NXT: opened " + strResource);
        return true;
    }
    return Fail(NXT_ERROR_NOT_FOUND, "No connection for NXT brick '" + strResource + "'");
}

// The argument is ignored. With no brick open nothing happens, so it may be called at any time;
// openBrick, shutdown and bootIntoFirmwareDownloadMode all do so.
void CKestrafon::closeBrick(bool) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_pPipe)
        return;
    // The search's handle lives on the brick and can be closed only while the pipe exists. If that
    // telegram finds the brick gone, LostBrick has already cleared everything and the lines below
    // change nothing more.
    if (m_search.bActive && !m_pPipe->IsBootLoader())
        endFileSearch();
    m_pPipe.reset();
    m_strOpenResource.clear();
}

// Calling it twice does no harm. The buses are kept, so the object can search and open again
// afterwards.
void CKestrafon::shutdown() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    closeBrick(false);
    m_searchResults.clear();
    m_nNextResult = 0;
}

// Needs no open brick: the bus does the pairing by resource name. strPaired is empty on entry to
// the bus, which fills it in, so it should be used only when the result is true.
bool CKestrafon::pairBluetooth(const std::string& strResource, const std::string& strPasskey,
                               std::string& strPaired) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    strPaired.clear();
    for (auto& pBus : m_buses) {
        if (!pBus->IsBluetooth() || !pBus->Handles(strResource))
            continue;
        std::string strError;
        // The passkey goes to the Bluetooth stack only; no trace line carries it.
        if (!pBus->Pair(strResource, strPasskey, strPaired, strError))
            return Fail(NXT_ERROR_TRANSFER, strError);
        Trace(1, "NXT: paired " + strPaired);
        return true;
    }
    return Fail(NXT_ERROR_ARGUMENT, "Not a Bluetooth NXT brick '" + strResource + "'");
}

bool CKestrafon::removeBluetoothPairing(const std::string& strResource) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The bus's own answer is passed on, and a false here records no error text.
    for (auto& pBus : m_buses)
        if (pBus->IsBluetooth() && pBus->Handles(strResource))
            return pBus->RemovePairing(strResource);
    return false;
}

bool CKestrafon::registerBluetoothConnection(const std::string& strResource) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A Bluetooth brick is ready once its channel is open; this only checks that it is this one.
    return m_pPipe && m_pPipe->IsBluetooth() && m_strOpenResource == strResource;
}

// Takes effect with the next messageWrite. The choice lasts until the next openBrick, which sets
// the flag from its own argument.
void CKestrafon::setMinimizeBluetoothAcks(bool bMinimize) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bMinimizeAcks = bMinimize;
}

// Takes no lock because it touches no member; it only converts the resource text.
bool CKestrafon::getBluetoothAddressFromResource(const std::string& strResource, std::string& strAddress) {
    return AddressFromResource(strResource, strAddress);
}

// ---- the brick ------------------------------------------------------------------------------

bool CKestrafon::getDeviceInfo(char szName[256], int& nSignalStrength, int& nFreeFlash,
                               int& nFirmwareVersion) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The name is cleared now and written only after both exchanges worked, so an empty name goes
    // with every failure. The signal strength and free flash may already be set when the second
    // exchange fails.
    szName[0] = 0;
    CTelegram t(kSystemCommand, OP_GET_DEVICE_INFO);
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    CReplyReader r(reply);
    std::string strName = r.Text(15);
    // The address is read only to move the reader on: the reply holds 15 bytes of name, 7 of
    // address, then signal strength and free flash with 4 bytes each.
    uint8_t abyAddress[7];
    r.Bytes(abyAddress, 7);
    nSignalStrength = int(r.U32());
    nFreeFlash = int(r.U32());
    CTelegram v(kSystemCommand, OP_GET_FIRMWARE_VERSION);
    std::vector<uint8_t> version;
    if (!Exchange(v, version))
        return false;
    CReplyReader rv(version);
    // The first two bytes are the protocol version and are skipped. The firmware version follows
    // with the minor number first: bytes 31 and 1 mean 1.31 and give 1 * 100 + 31 = 131.
    rv.U8();
    rv.U8();
    int nMinor = int(rv.U8());
    int nMajor = int(rv.U8());
    nFirmwareVersion = nMajor * 100 + nMinor;
    std::snprintf(szName, 256, "%s", strName.c_str());
    return true;
}

bool CKestrafon::getBatteryLevel(short& nMillivolts) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CTelegram t(kDirectCommand, OP_GET_BATTERY_LEVEL);
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    nMillivolts = short(CReplyReader(reply).U16());
    return true;
}

// The sleep time comes in the reply to a keep-alive, so asking for it also puts off the brick's
// going to sleep.
bool CKestrafon::getSleepTimeout(int& nMilliseconds) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CTelegram t(kDirectCommand, OP_KEEP_ALIVE);
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    nMilliseconds = int(CReplyReader(reply).U32());
    return true;
}

bool CKestrafon::isStandardFirmware(int& nVersion) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    nVersion = 0;
    uint8_t aby[2];
    // The test is whether the brick answers a read of our firmware's block. If it does, the first
    // two bytes are the version, low byte first: 0x2C, 0x01 gives 0x012C = 300, and the result is
    // false. The probe goes through Exchange, so a true result leaves its failure as the last
    // error.
    if (BlockRead(BLOCK_FIRMWARE_INFO, 0, aby, 2)) {
        nVersion = aby[0] | (aby[1] << 8);
        return false;
    }
    // A refusal, a lost reply and a brick that is not open all mean "not ours".
    return true;
}

// The length must stay below kBrickNameLength, which leaves room in the fixed field for the
// terminator.
bool CKestrafon::setBrickName(const std::string& strName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // ';' and '/' would split the name in the stored connection history.
    if (strName.empty() || strName.size() >= kBrickNameLength ||
        strName.find_first_of(";/") != std::string::npos)
        return Fail(NXT_ERROR_ARGUMENT, "Illegal NXT brick name '" + strName + "'");
    CTelegram t(kSystemCommand, OP_SET_BRICK_NAME);
    t.Text(strName, kBrickNameLength);
    return Command(t);
}

bool CKestrafon::restoreBrickName(const std::string& strName) {
    return setBrickName(strName);
}

bool CKestrafon::factoryReset() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // With no brick open this test is passed over, and Command reports "not open" instead.
    if (m_pPipe && m_pPipe->IsBluetooth())
        return Fail(NXT_ERROR_ARGUMENT, "A Bluetooth factory reset needs a USB connection");
    CTelegram t(kSystemCommand, OP_BLUETOOTH_FACTORY_RESET);
    return Command(t);
}

bool CKestrafon::bootIntoFirmwareDownloadMode() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_pPipe && m_pPipe->IsBluetooth())
        return Fail(NXT_ERROR_ARGUMENT, "Boot mode can only be entered over USB");
    CTelegram t(kSystemCommand, OP_BOOT);
    t.Text(kBootCommand, sizeof kBootCommand);
    std::vector<uint8_t> reply;
    // The connection is closed only after the brick has agreed. On a refusal it stays open and
    // usable. After success the way on is findBootModeBrick, openBrick with what it found, then
    // downloadFirmware.
    if (!Exchange(t, reply))
        return false;
    // The brick answers "Yes" and restarts into its boot loader; this connection is gone.
    closeBrick(false);
    return true;
}

bool CKestrafon::downloadFirmware(const uint8_t* pImage, int nLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The image has to cover the flash exactly; a shorter one is refused here, not padded.
    if (!pImage || nLength != int(kFlashSize))
        return Fail(NXT_ERROR_ARGUMENT, "Firmware image must be " + std::to_string(kFlashSize) + " bytes");
    if (!NeedBrick(true))
        return false;
    std::string strError;
    Trace(1, "NXT: downloading firmware");
    if (!SambaDownloadFirmware(*m_pPipe, pImage, size_t(nLength), strError)) {
        // This path talks to the boot loader without Exchange, so it repeats what Exchange does:
        // ask the pipe before it is destroyed, record the error, then drop a lost brick, and clear
        // the code on success.
        bool bLost = m_pPipe->LastError() == EPipeError::Disconnected;
        Fail(NXT_ERROR_TRANSFER, "Firmware download failed: " + strError);
        if (bLost)
            LostBrick();
        return false;
    }
    m_nLastError = 0;
    return true;
}

// ---- messages -------------------------------------------------------------------------------

bool CKestrafon::RobotMessage(const uint8_t* pMessage, int nLength, std::vector<uint8_t>& reply,
                              int nReplyLength) {
    // The message shares the payload with its two length bytes, hence the 2. The signs are tested
    // before the casts, as a negative length would become a huge size_t. The callers hold the
    // lock.
    if (!pMessage || nLength <= 0 || size_t(nLength) > kVeltraMaxPayload - 2 || nReplyLength < 0 ||
        size_t(nReplyLength) > kVeltraMaxReply)
        return Fail(NXT_ERROR_ARGUMENT, "Robot message too long for NXT");
    CTelegram t(kDirectCommand, OP_VELTRA_MESSAGE);
    t.U8(uint32_t(nLength)).U8(uint32_t(nReplyLength)).Bytes(pMessage, size_t(nLength));
    // One telegram carries at most kVeltraMaxPayload bytes of reply. Of a reply 10 bytes longer
    // than that, the first kVeltraMaxPayload bytes come with the answer, and the last 10 are read
    // from BLOCK_LAST_REPLY at offset kVeltraMaxPayload.
    const size_t nFirst = std::min(size_t(nReplyLength), kVeltraMaxPayload);
    std::vector<uint8_t> raw;
    if (!Exchange(t, raw, 4 + nFirst))
        return false;
    CReplyReader r(raw);
    // The count byte follows the three header bytes, so the data starts at index 4. The count must
    // match both what was asked for and what arrived. With nReplyLength 0 the brick must answer
    // with a count of 0.
    size_t nCount = r.U8();
    if (nCount != nFirst || raw.size() != 4 + nCount)
        return Fail(NXT_ERROR_BAD_REPLY, "Reply of wrong length from NXT brick");
    reply.assign(raw.begin() + 4, raw.end());
    if (size_t(nReplyLength) > nFirst) {
        reply.resize(size_t(nReplyLength));
        // This has to follow at once, before another robot message replaces the reply kept on the
        // brick. The caller's lock keeps other threads from getting in between.
        return BlockRead(BLOCK_LAST_REPLY, uint32_t(nFirst), reply.data() + nFirst,
                         size_t(nReplyLength) - nFirst);
    }
    return true;
}

bool CKestrafon::sendMessage(const uint8_t* pMessage, int nLength, std::string& strReply, int nReplyLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    strReply.clear();
    std::vector<uint8_t> reply;
    if (!RobotMessage(pMessage, nLength, reply, nReplyLength))
        return false;
    // The string is a byte container here: it may hold zero bytes, so its size counts and not a
    // terminator. It is empty after a failure.
    strReply.assign(reply.begin(), reply.end());
    return true;
}

// Does the same exchange as sendMessage, with the message callbacks around it. The sent callback
// runs before the message is checked and sent; the reply callback runs only once the whole reply
// is there.
bool CKestrafon::sendCommand(const uint8_t* pCommand, int nLength, uint8_t* pReply, int nReplyLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_nTraceLevel >= 1 && m_pfnSent && pCommand)
        m_pfnSent(m_pCallbackContext, pCommand, nLength, nReplyLength);
    std::vector<uint8_t> reply;
    if (!RobotMessage(pCommand, nLength, reply, nReplyLength))
        return false;
    if (m_nTraceLevel >= 1 && m_pfnReply)
        m_pfnReply(m_pCallbackContext, reply.data(), int(reply.size()));
    // Exactly nReplyLength bytes are copied, so pReply must have room for that many. A null pReply
    // drops the reply.
    if (pReply)
        std::copy(reply.begin(), reply.end(), pReply);
    return true;
}

bool CKestrafon::messageWrite(int nMailbox, int nLength, const uint8_t* pData, bool bWaitForReply) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (nMailbox < 0 || nMailbox >= kMaxMailbox || nLength < 1 || size_t(nLength) > kMaxMailboxMessage ||
        !pData)
        return Fail(NXT_ERROR_ARGUMENT, "Bad NXT mailbox message");
    // With acknowledgements minimised, a Bluetooth brick is not asked for a reply even if
    // bWaitForReply is true; a USB brick still is. With bWaitForReply false neither is asked. With
    // no pipe the test falls through, and Command reports the missing brick.
    bool bNoReply = !bWaitForReply || (m_bMinimizeAcks && m_pPipe && m_pPipe->IsBluetooth());
    CTelegram t(uint8_t(kDirectCommand | (bNoReply ? kNoReplyFlag : 0)), OP_MESSAGE_WRITE);
    t.U8(uint32_t(nMailbox)).U8(uint32_t(nLength)).Bytes(pData, size_t(nLength));
    return Command(t);
}

// ---- programs and sounds --------------------------------------------------------------------

bool CKestrafon::stopProgram() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CTelegram t(kDirectCommand, OP_STOP_PROGRAM);
    if (Command(t))
        return true;
    // Exchange has put the brick's status into m_nLastError, which tells this harmless refusal
    // apart from a real failure.
    if (m_nLastError == STATUS_NO_PROGRAM) { // nothing was running: it is stopped
        m_nLastError = 0;
        return true;
    }
    return false;
}

bool CKestrafon::startProgram(const std::string& strName, int) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    CTelegram t(kDirectCommand, OP_START_PROGRAM);
    t.Text(strName, kFileNameLength);
    return Command(t);
}

bool CKestrafon::getDefaultProgramName(std::string& strName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A program written through this object is answered from memory, without any traffic.
    // writeFile sets the name; deleteFile and eraseAllFiles clear it.
    strName = m_strLastProgram;
    if (!strName.empty())
        return true;
    // Our firmware remembers the program downloaded last.
    uint8_t aby[2 + kFileNameLength];
    // The block starts with the two version bytes that isStandardFirmware reads, and the name
    // follows them. Standard firmware refuses the read, so the result is then false.
    if (!BlockRead(BLOCK_FIRMWARE_INFO, 0, aby, sizeof aby))
        return false;
    std::vector<uint8_t> name(aby + 2, aby + sizeof aby);
    // The reader starts at 0 because these bytes are the bare name without a telegram header in
    // front.
    strName = CReplyReader(name, 0).Text(kFileNameLength);
    return true;
}

bool CKestrafon::getCurrentProgramName(std::string& strName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    strName.clear();
    CTelegram t(kDirectCommand, OP_GET_CURRENT_PROGRAM);
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    strName = CReplyReader(reply).Text(kFileNameLength);
    return true;
}

bool CKestrafon::playSoundFile(const std::string& strName, int nLoop) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    CTelegram t(kDirectCommand, OP_PLAY_SOUND_FILE);
    t.U8(nLoop ? 1 : 0).Text(strName, kFileNameLength);
    return Command(t);
}

bool CKestrafon::playTone(int nFrequency, int nDurationMsec) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The frequency must lie between 200 and 14000 Hz, and the duration has to fit its 16-bit
    // field, so 65535 ms is the longest tone.
    if (nFrequency < 200 || nFrequency > 14000 || nDurationMsec < 0 || nDurationMsec > 0xFFFF)
        return Fail(NXT_ERROR_ARGUMENT, "Bad NXT tone");
    CTelegram t(kDirectCommand, OP_PLAY_TONE);
    t.U16(uint32_t(nFrequency)).U16(uint32_t(nDurationMsec));
    return Command(t);
}

// ---- files ----------------------------------------------------------------------------------

bool CKestrafon::getFileSize(const std::string& strName, int& nSize, int& nSecondSize) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The size comes in the reply to opening the file for reading, so the file is opened and
    // closed just to learn it. Without the close each question would leave a handle in use on the
    // brick. Both sizes receive the same value.
    nSize = nSecondSize = 0;
    if (!ValidFileName(strName))
        return false;
    CTelegram t(kSystemCommand, OP_OPEN_READ);
    t.Text(strName, kFileNameLength);
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    CReplyReader r(reply);
    uint8_t nHandle = uint8_t(r.U8());
    nSize = int(r.U32());
    nSecondSize = nSize;
    return CloseHandle(nHandle);
}

// False means only that the file could not be opened and closed again: a missing file and a lost
// brick look alike here. writeFile therefore tests the pipe after asking.
bool CKestrafon::fileExists(const std::string& strName) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int nSize, nSecond;
    return getFileSize(strName, nSize, nSecond);
}

// Reads the first nLength bytes, which may be fewer than the file holds; asking for more is
// refused before any data is read. With nLength 0 the file is only opened and closed. After a
// failure the buffer may hold the pieces read so far.
bool CKestrafon::readFile(const std::string& strName, uint8_t* pBuffer, int nLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    if (nLength < 0 || (!pBuffer && nLength))
        return Fail(NXT_ERROR_ARGUMENT, "Bad buffer for NXT file");
    CTelegram t(kSystemCommand, OP_OPEN_READ);
    t.Text(strName, kFileNameLength);
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    CReplyReader r(reply);
    uint8_t nHandle = uint8_t(r.U8());
    size_t nFileSize = r.U32();
    if (size_t(nLength) > nFileSize) {
        // Close first, then Fail: a successful close would set the error code back to 0.
        CloseHandle(nHandle);
        return Fail(NXT_ERROR_ARGUMENT, "NXT file '" + strName + "' is shorter than asked for");
    }
    size_t nDone = 0;
    while (nDone < size_t(nLength)) {
        size_t nPiece = std::min(kReadChunk, size_t(nLength) - nDone);
        CTelegram rd(kSystemCommand, OP_READ);
        rd.U8(nHandle).U16(uint32_t(nPiece));
        // The expected length is three header bytes, the handle, two count bytes and the piece
        // itself.
        if (!Exchange(rd, reply, 6 + nPiece)) {
            // Exchange may have dropped a lost brick, and then there is nothing left to close.
            if (m_pPipe)
                CloseHandle(nHandle);
            return false;
        }
        CReplyReader rr(reply);
        rr.U8();
        // The size was checked against the file at the start, so any count other than the one
        // asked for is treated as a failure and not as the end of the file.
        if (rr.U16() != nPiece) {
            CloseHandle(nHandle);
            return Fail(NXT_ERROR_BAD_REPLY, "Short read from NXT file '" + strName + "'");
        }
        rr.Bytes(pBuffer + nDone, nPiece);
        nDone += nPiece;
    }
    return CloseHandle(nHandle);
}

bool CKestrafon::writeFile(const std::string& strName, const uint8_t* pData, int nLength, bool bReplace) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    if (nLength < 0 || (!pData && nLength))
        return Fail(NXT_ERROR_ARGUMENT, "Bad data for NXT file");
    // The file is deleted only if it exists, since deleting a missing one would be refused and
    // would end the write.
    if (bReplace && fileExists(strName) && !deleteFile(strName, true))
        return false;
    // fileExists also says false when the brick was lost while being asked, so the pipe is checked
    // again before the file is opened.
    if (!m_pPipe)
        return NeedBrick();
    CTelegram open(kSystemCommand, OP_OPEN_WRITE);
    // The brick is told the full size when the file is opened; the pieces below must add up to it.
    // An empty file skips the loop and is just opened and closed.
    open.Text(strName, kFileNameLength).U32(uint32_t(nLength));
    std::vector<uint8_t> reply;
    if (!Exchange(open, reply))
        return false;
    uint8_t nHandle = uint8_t(CReplyReader(reply).U8());
    // A file that is not whole is not left behind: close and delete it on any failure.
    auto abandon = [&]() {
        // Closing and deleting are exchanges of their own and would overwrite the error that
        // caused all this, so it is kept here and put back at the end. The file is deleted only
        // once its handle is closed, and nothing is sent if the pipe is gone.
        int nCode = m_nLastError;
        std::string strText = m_strLastError;
        if (m_pPipe && CloseHandle(nHandle))
            deleteFile(strName, false);
        return Fail(nCode, strText);
    };
    size_t nDone = 0;
    while (nDone < size_t(nLength)) {
        size_t nPiece = std::min(kWriteChunk, size_t(nLength) - nDone);
        CTelegram wr(kSystemCommand, OP_WRITE);
        wr.U8(nHandle).Bytes(pData + nDone, nPiece);
        if (!Exchange(wr, reply))
            return abandon();
        CReplyReader rr(reply);
        rr.U8();
        if (rr.U16() != nPiece) {
            // The error has to be recorded before abandon runs, because abandon reports whatever
            // the members hold.
            Fail(NXT_ERROR_BAD_REPLY, "NXT brick did not take all of file '" + strName + "'");
            return abandon();
        }
        nDone += nPiece;
    }
    // A close that fails leaves it open whether the file is whole, so it is deleted like one that
    // broke off. The close's own error is saved first and is the one reported.
    if (!CloseHandle(nHandle)) {
        int nCode = m_nLastError;
        std::string strText = m_strLastError;
        if (m_pPipe)
            deleteFile(strName, false);
        return Fail(nCode, strText);
    }
    // Only a complete program becomes the default one. The test is case-sensitive, so "run.RXE" is
    // not remembered.
    if (EndsWith(strName, ".rxe"))
        m_strLastProgram = strName;
    return true;
}

bool CKestrafon::deleteFile(const std::string& strName, bool) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidFileName(strName))
        return false;
    CTelegram t(kSystemCommand, OP_DELETE);
    t.Text(strName, kFileNameLength);
    if (!Command(t))
        return false;
    // Without this getDefaultProgramName would go on naming a program that is no longer on the
    // brick. The name is kept if the delete was refused.
    if (m_strLastProgram == strName)
        m_strLastProgram.clear();
    return true;
}

// Reads the whole PC file into memory and sends it under its name without the directories. That
// name must pass ValidFileName, so a long PC name fails. An empty file is allowed, as writeFile
// accepts a null pointer with length 0.
bool CKestrafon::downloadPcFile(const std::string& strPath, bool bReplace) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
        return Fail(NXT_ERROR_NOT_FOUND, "Can't open PC file '" + strPath + "'");
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return Fail(NXT_ERROR_NOT_FOUND, "Can't read PC file '" + strPath + "'");
    return writeFile(BaseName(strPath), data.data(), int(data.size()), bReplace);
}

bool CKestrafon::eraseAllFiles() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    CTelegram t(kSystemCommand, OP_DELETE_USER_FLASH);
    if (!Command(t))
        return false;
    m_strLastProgram.clear();
    return true;
}

bool CKestrafon::findFirstFile(const std::string& strPattern) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // There is one search per object. A running one is ended first to give its handle back, even
    // if the new pattern is then refused.
    if (m_search.bActive)
        endFileSearch();
    if (!ValidFileName(strPattern))
        return false;
    CTelegram t(kSystemCommand, OP_FIND_FIRST);
    t.Text(strPattern, kFileNameLength);
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply)) {
        // Leaves false with code 0 for "nothing matched", which is how listFiles tells an empty
        // list from a failure.
        if (m_nLastError == STATUS_FILE_NOT_FOUND || m_nLastError == STATUS_NO_MORE_FILES)
            m_nLastError = 0; // only "nothing matched"
        return false;
    }
    CReplyReader r(reply);
    // The reply already holds the first match. It is kept in m_search, where getFoundFile reads it
    // without asking the brick, so the order is findFirstFile, getFoundFile, then findNextFile and
    // getFoundFile in turn.
    m_search.bActive = true;
    m_search.nHandle = uint8_t(r.U8());
    m_search.strName = r.Text(kFileNameLength);
    m_search.nSize = int(r.U32());
    return true;
}

bool CKestrafon::getFoundFile(std::string& strName, int& nSize) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_search.bActive)
        return Fail(NXT_ERROR_ARGUMENT, "No NXT file search in progress");
    strName = m_search.strName;
    nSize = m_search.nSize;
    return true;
}

bool CKestrafon::findNextFile() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_search.bActive)
        return false;
    CTelegram t(kSystemCommand, OP_FIND_NEXT);
    t.U8(m_search.nHandle);
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply)) {
        const bool bEnd = m_nLastError == STATUS_FILE_NOT_FOUND || m_nLastError == STATUS_NO_MORE_FILES;
        // When the brick says there are no more files the search is over, and endFileSearch will
        // send no close. After another failure with the pipe still open it stays active, so that
        // the handle is closed later. After a lost brick it is inactive, as LostBrick has already
        // reset it.
        m_search.bActive = m_pPipe && !bEnd;
        if (bEnd)
            m_nLastError = 0; // the search is over: no error, as for a first search that found nothing
        return false;
    }
    CReplyReader r(reply);
    m_search.nHandle = uint8_t(r.U8());
    m_search.strName = r.Text(kFileNameLength);
    m_search.nSize = int(r.U32());
    return true;
}

// May be called at any time; without a running search it only resets the fields. A close sent here
// replaces the last error code.
void CKestrafon::endFileSearch() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_search.bActive && m_pPipe)
        CloseHandle(m_search.nHandle);
    m_search = FileSearch();
}

bool CKestrafon::listFiles(const std::string& strPattern, CNxtFileList& list) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    list.nCount = 0;
    // False with code 0 and an open pipe means that nothing matched, and the result is then true
    // with nCount 0.
    if (!findFirstFile(strPattern))
        return m_nLastError == 0 && m_pPipe != nullptr; // an empty list is a list
    // Only the brick's "no more files" (or a full list) ends the list whole; a lost or spoilt
    // reply part way is a failure, not a shorter list.
    bool bWhole = false;
    for (;;) {
        std::string strName;
        int nSize;
        if (!getFoundFile(strName, nSize))
            break;
        list.astrNames[list.nCount++] = strName;
        // The test comes right after the entry is stored, so nCount is below kMaxFiles whenever it
        // is used as an index. Further matches on the brick are not listed.
        if (list.nCount >= CNxtFileList::kMaxFiles) {
            bWhole = true;
            break;
        }
        if (!findNextFile()) {
            // Worked out before endFileSearch, whose close may change m_nLastError.
            bWhole = m_pPipe && m_nLastError == 0;
            break;
        }
    }
    endFileSearch();
    return bWhole;
}

// ---- sensors, motors and the I2C bus --------------------------------------------------------

bool CKestrafon::setInputMode(int nPort, int nType, int nMode) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kInputPorts))
        return false;
    CTelegram t(kDirectCommand, OP_SET_INPUT_MODE);
    t.U8(uint32_t(nPort)).U8(uint32_t(nType)).U8(uint32_t(nMode));
    return Command(t);
}

bool CKestrafon::getInputValues(int nPort, int& nType, int& nMode, int& nValid, int& nCalibrated, int& nValue,
                                int& nNormalized, int& nRaw, int& nCalibratedValue) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kInputPorts))
        return false;
    CTelegram t(kDirectCommand, OP_GET_INPUT_VALUES);
    t.U8(uint32_t(nPort));
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    CReplyReader r(reply);
    // The reply's order differs from that of the parameters: port, valid, calibrated, type, mode,
    // then four 16-bit values. The raw and normalized values are unsigned. The last two are
    // signed, so 0xFFFE comes out as -2.
    r.U8(); // port
    nValid = int(r.U8());
    nCalibrated = int(r.U8());
    nType = int(r.U8());
    nMode = int(r.U8());
    nRaw = int(r.U16());
    nNormalized = int(r.U16());
    nValue = int(int16_t(r.U16()));
    nCalibratedValue = int(int16_t(r.U16()));
    return true;
}

bool CKestrafon::setOutputState(int nPort, int nPower, int nMode, int nRegulation, int nRunState,
                                int nTachoLimit, int nTurnRatio) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A negative power is legal and travels as the low byte of its two's complement: -50 goes out
    // as 0xCE, and getOutputState turns 0xCE back into -50.
    if (!ValidPort(nPort, kOutputPorts) || nPower < -100 || nPower > 100 || nTachoLimit < 0)
        return Fail(NXT_ERROR_ARGUMENT, "Bad NXT motor setting");
    CTelegram t(kDirectCommand, OP_SET_OUTPUT_STATE);
    t.U8(uint32_t(nPort)).U8(uint32_t(nPower)).U8(uint32_t(nMode)).U8(uint32_t(nRegulation));
    // In the telegram the turn ratio comes before the run state, the other way round from the
    // parameter list.
    t.U8(uint32_t(nTurnRatio)).U8(uint32_t(nRunState)).U32(uint32_t(nTachoLimit));
    return Command(t);
}

bool CKestrafon::getOutputState(int nPort, int& nPower, int& nMode, int& nRegulation, int& nRunState,
                                int& nTachoLimit, int& nTachoTotal, int& nTachoMove, int& nTachoUser,
                                int& nTurnRatio) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts))
        return false;
    CTelegram t(kDirectCommand, OP_GET_OUTPUT_STATE);
    t.U8(uint32_t(nPort));
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    CReplyReader r(reply);
    r.U8();
    // Power and turn ratio are signed bytes, and the three counts after the limit are signed
    // 32-bit values, since a motor can run backwards. Without the casts a power of -50 would read
    // as 206.
    nPower = int(int8_t(r.U8()));
    nMode = int(r.U8());
    nRegulation = int(r.U8());
    nTurnRatio = int(int8_t(r.U8()));
    nRunState = int(r.U8());
    nTachoLimit = int(r.U32());
    nTachoTotal = int(int32_t(r.U32()));
    nTachoMove = int(int32_t(r.U32()));
    nTachoUser = int(int32_t(r.U32()));
    return true;
}

bool CKestrafon::resetMotorPosition(int nPort, bool bRelative) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts))
        return false;
    CTelegram t(kDirectCommand, OP_RESET_MOTOR_POSITION);
    t.U8(uint32_t(nPort)).U8(bRelative ? 1 : 0);
    return Command(t);
}

// The first step of an I2C transfer: lsWrite sends the bytes, lsGetStatus tells when the answer is
// in, and lsRead fetches it. The bus carries at most 16 bytes each way; an nReplyLength of 0
// expects no answer. The last two arguments are ignored.
bool CKestrafon::lsWrite(int nPort, const uint8_t* pData, int nLength, int nReplyLength, int, int) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kInputPorts))
        return false;
    if (!pData || nLength < 1 || nLength > 16 || nReplyLength < 0 || nReplyLength > 16)
        return Fail(NXT_ERROR_ARGUMENT, "Bad I2C message length");
    CTelegram t(kDirectCommand, OP_LS_WRITE);
    t.U8(uint32_t(nPort)).U8(uint32_t(nLength)).U8(uint32_t(nReplyLength)).Bytes(pData, size_t(nLength));
    return Command(t);
}

bool CKestrafon::lsGetStatus(int nPort, int& nStatus, uint8_t& nBytesReady) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    nStatus = 0;
    nBytesReady = 0;
    if (!ValidPort(nPort, kInputPorts))
        return false;
    CTelegram t(kDirectCommand, OP_LS_GET_STATUS);
    t.U8(uint32_t(nPort));
    std::vector<uint8_t> reply;
    // The result is ignored on purpose, because Exchange calls any status other than success a
    // failure. The reply bytes are judged instead: a reply too short or of the wrong kind gives
    // false and keeps the error from Exchange.
    Exchange(t, reply);
    if (reply.size() < 3 || reply[0] != kReplyTelegram || reply[1] != OP_LS_GET_STATUS)
        return false;
    // The status byte is the answer itself here: pending, not configured, bus error.
    nStatus = int(int8_t(reply[2]));
    // The status is read as signed, so a bus error of 0xDD comes out as -35 and a pending 0x20 as
    // 32. A reply without a fourth byte counts as nothing ready. The code is cleared next, since
    // Exchange has filed the status as an error.
    nBytesReady = reply.size() >= 4 ? reply[3] : 0;
    m_nLastError = 0;
    return true;
}

// pBuffer must hold 17 bytes: the count, then 16 data bytes that are copied whatever the count is.
// With a count of 3 only pBuffer[1] to pBuffer[3] belong to the answer.
bool CKestrafon::lsRead(int nPort, uint8_t* pBuffer) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kInputPorts) || !pBuffer)
        return false;
    CTelegram t(kDirectCommand, OP_LS_READ);
    t.U8(uint32_t(nPort));
    std::vector<uint8_t> reply;
    if (!Exchange(t, reply))
        return false;
    CReplyReader r(reply);
    uint32_t nCount = r.U8();
    if (nCount > 16)
        return Fail(NXT_ERROR_BAD_REPLY, "Bad I2C reply length");
    pBuffer[0] = uint8_t(nCount);
    r.Bytes(pBuffer + 1, 16);
    return true;
}

// ---- our firmware's blocks ------------------------------------------------------------------

bool CKestrafon::BlockRead(uint8_t nBlock, uint32_t nOffset, uint8_t* pBuffer, size_t nLength) {
    // Fetches a block in pieces of at most kVeltraMaxPayload bytes, each with its own offset: 10
    // bytes more than that take two telegrams, the second asking for 10. The pieces are read at
    // different moments, so values the brick is changing may not match across a boundary. A length
    // of 0 sends nothing and succeeds. The callers hold the lock.
    if (!pBuffer)
        return Fail(NXT_ERROR_ARGUMENT, "No buffer for NXT block");
    size_t nDone = 0;
    while (nDone < nLength) {
        size_t nPiece = std::min(kVeltraMaxPayload, nLength - nDone);
        CTelegram t(kDirectCommand, OP_VELTRA_BLOCK_READ);
        t.U8(nBlock).U16(uint32_t(nOffset + nDone)).U8(uint32_t(nPiece));
        std::vector<uint8_t> reply;
        if (!Exchange(t, reply, 4 + nPiece))
            return false;
        // Byte 3 is the count and the data starts at byte 4, the same layout RobotMessage unpacks.
        if (reply[3] != nPiece)
            return Fail(NXT_ERROR_BAD_REPLY, "Reply of wrong length from NXT brick");
        std::memcpy(pBuffer + nDone, reply.data() + 4, nPiece);
        nDone += nPiece;
    }
    return true;
}

bool CKestrafon::BlockWrite(uint8_t nBlock, uint32_t nOffset, const uint8_t* pData, size_t nLength) {
    // A write has to fit one telegram, unlike a read. The 4 is what the block number, the two
    // offset bytes and the length byte take from the payload.
    if (nLength > kVeltraMaxPayload - 4)
        return Fail(NXT_ERROR_ARGUMENT, "NXT block write too long");
    CTelegram t(kDirectCommand, OP_VELTRA_BLOCK_WRITE);
    t.U8(nBlock).U16(nOffset).U8(uint32_t(nLength)).Bytes(pData, nLength);
    return Command(t);
}

// A block that is only ever read whole, after its length is checked.
bool CKestrafon::ReadWholeBlock(uint8_t nBlock, uint8_t* pBuffer, int nLength, size_t nSize,
                                const char* pszWhat) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The length must match exactly, so a caller whose idea of the block differs from ours gets an
    // error and not a partly filled buffer.
    if (nLength != int(nSize))
        return Fail(NXT_ERROR_ARGUMENT, std::string("Bad ") + pszWhat + " length");
    return BlockRead(nBlock, 0, pBuffer, nSize);
}

bool CKestrafon::readVariables(int nStart, int nCount, uint8_t* pBytes) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The offset travels in 16 bits, so the range has to end within them.
    if (nStart < 0 || nCount < 0 || nStart + nCount > 0xFFFF)
        return Fail(NXT_ERROR_ARGUMENT, "Bad variable range");
    // The trace names the last location itself: start 10 and count 4 give "10 - 13".
    Trace(1,
          "Loading global locations " + std::to_string(nStart) + " - " + std::to_string(nStart + nCount - 1));
    return BlockRead(BLOCK_VARIABLES, uint32_t(nStart), pBytes, size_t(nCount));
}

bool CKestrafon::readHubBlock(uint8_t* pBuffer, int nLength) {
    return ReadWholeBlock(BLOCK_HUB, pBuffer, nLength, kHubBlockSize, "hub block");
}

bool CKestrafon::readDeviceBlock(uint8_t* pBuffer, int nLength) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The caller chooses how much of the panel to read, but only in multiples of 24: 48 passes, 50
    // is refused.
    if (nLength <= 0 || nLength % 24 != 0)
        return Fail(NXT_ERROR_ARGUMENT, "Bad device block length");
    return BlockRead(BLOCK_DEVICE_PANEL, 0, pBuffer, size_t(nLength));
}

bool CKestrafon::readServoBlock(uint8_t* pBuffer, int nLength) {
    return ReadWholeBlock(BLOCK_SERVO, pBuffer, nLength, kServoBlockSize, "servo block");
}

bool CKestrafon::readScreen(uint8_t* pBuffer, int nLength) {
    return ReadWholeBlock(BLOCK_SCREEN, pBuffer, nLength, kScreenSize, "screen");
}

bool CKestrafon::readDebugStreamHeader(uint8_t* pBuffer, int nLength) {
    return ReadWholeBlock(BLOCK_DEBUG_HEADER, pBuffer, nLength, kDebugHeaderSize, "debug stream header");
}

bool CKestrafon::readDebugStream(uint8_t* pBuffer, int nCount) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Reads from the start of the stream, up to the fixed limit. The header is a block of its own,
    // fetched by readDebugStreamHeader.
    if (nCount < 0 || size_t(nCount) > kMaxDebugStreamRead)
        return Fail(NXT_ERROR_ARGUMENT, "Bad debug stream length");
    return BlockRead(BLOCK_DEBUG_STREAM, 0, pBuffer, size_t(nCount));
}

bool CKestrafon::readPidFactors(int nPort, int nFactorType, int& nP, int& nI, int& nD) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts) || nFactorType < 0 || nFactorType > 1)
        return false;
    uint8_t aby[3];
    // The offset numbers a set of three factors and not a byte: each port has two sets, so port 2
    // with type 1 is set 2 * 2 + 1 = 5. writePidFactors uses the same numbering.
    if (!BlockRead(BLOCK_PID_FACTORS, uint32_t(nPort * 2 + nFactorType), aby, 3))
        return false;
    nP = aby[0];
    nI = aby[1];
    nD = aby[2];
    return true;
}

bool CKestrafon::writePidFactors(int nPort, int nFactorType, int nP, int nI, int nD) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!ValidPort(nPort, kOutputPorts) || nFactorType < 0 || nFactorType > 1)
        return false;
    // Each factor travels as one byte. All three are checked before the write, so a bad one leaves
    // the brick's factors as they were.
    for (int n : {nP, nI, nD})
        if (n < 0 || n > 255)
            return Fail(NXT_ERROR_ARGUMENT, "PID factor out of range");
    const uint8_t aby[3] = {uint8_t(nP), uint8_t(nI), uint8_t(nD)};
    return BlockWrite(BLOCK_PID_FACTORS, uint32_t(nPort * 2 + nFactorType), aby, 3);
}

// ---- errors and tracing ---------------------------------------------------------------------

std::string CKestrafon::lastErrorText() {
    // Returns a copy made under the lock. Successful calls do not clear the text, so ask
    // lastErrorCode first.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_strLastError;
}

// 0 after a successful exchange and after a file search that simply found nothing more; otherwise
// one of our NXT_ERROR codes or the status the brick sent.
int CKestrafon::lastErrorCode() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_nLastError;
}

void CKestrafon::setTraceLevel(int nLevel) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_nTraceLevel = nLevel;
}

PFN_NXT_LOG_TEXT CKestrafon::getLogCallback() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_pfnText;
}

// A null callback turns the text trace off, as Trace tests for it.
void CKestrafon::setLogCallback(PFN_NXT_LOG_TEXT pfn) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_pfnText = pfn;
}

// ---- the library functions ------------------------------------------------------------------

bool LoadKestrafonLibrary() {
    // There is nothing to load, because the transport is linked into the program.
    return true;
}

CKestrafon* allocateKestrafon(PFN_NXT_ABORT pfnAbort, PFN_NXT_MESSAGE_SENT pfnSent,
                              PFN_NXT_REPLY_RECEIVED pfnReply, PFN_NXT_LOG_TEXT pfnText, int nTraceLevel,
                              void* pCallbackContext) {
    // The caller owns the object and hands it back through destroyKestrafon. The callbacks and
    // whatever the context points to have to outlive it.
    return new CKestrafon(pfnAbort, pfnSent, pfnReply, pfnText, nTraceLevel, pCallbackContext);
}

void destroyKestrafon(CKestrafon* pTransport, int) {
    // The destructor closes an open brick first. A null pointer is allowed, and the second
    // argument is ignored.
    delete pTransport;
}

// Works without a transport object or an open brick, as it asks the buses directly. A USB resource
// gives false before any bus is asked, and the first Bluetooth bus that recognises the resource
// gives the answer.
bool bIsPairedBluetoothName(const std::string& strResource) {
    if (!IsBluetoothResource(strResource))
        return false;
    for (auto& pBus : GetNxtBuses())
        if (pBus->IsBluetooth() && pBus->Handles(strResource))
            return pBus->IsPaired(strResource);
    return false;
}

} // namespace platform::nxt
