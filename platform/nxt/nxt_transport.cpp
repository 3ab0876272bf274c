// The transport's helpers, finding and opening bricks, errors and the library functions; the
// operations stand beside it (nxt_transport_brick_commands.cpp, nxt_transport_files.cpp,
// nxt_transport_devices.cpp). Each operation takes the object's lock, checks its arguments against
// the brick's limits before anything is sent, and makes its request through Call, which turns
// every refusal, lost reply or malformed reply into false with a text; a lost brick (pulled
// cable) closes the connection and calls the abort callback, so a window's long operation stops
// instead of waiting on a dead pipe.
#include "platform/nxt/nxt_transport.h"

#include "platform/nxt/nxt_protocol.h"
#include "platform/nxt/nxt_resource.h"

#include <cstdio>

namespace platform::nxt {

namespace {

constexpr int kReplyTimeoutMsec = 1000;
constexpr int kBluetoothReplyTimeoutMsec = 3000;
constexpr size_t kMaxFileName = kFileNameLength - 1; // 15.3 and a terminator

// Each byte takes two digits and a space, which with the terminator fills sz exactly; {0x02, 0x0B}
// gives "02 0B ".
std::string HexBytes(const uint8_t* p, size_t n) {
    std::string s;
    char sz[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(sz, sizeof sz, "%02X ", p[i]);
        s += sz;
    }
    return s;
}

} // namespace

// The bus list is taken once, here, so a later SetNxtBuses does not reach a transport that already
// exists; the shared pointers keep its buses alive.
CKestrafon::CKestrafon(PFN_NXT_ABORT pfnAbort, PFN_NXT_MESSAGE_SENT pfnSent, PFN_NXT_REPLY_RECEIVED pfnReply,
                       PFN_NXT_LOG_TEXT pfnText, int nTraceLevel, void* pCallbackContext)
    : m_pfnAbort(pfnAbort), m_pfnSent(pfnSent), m_pfnReply(pfnReply), m_pfnText(pfnText),
      m_pCallbackContext(pCallbackContext), m_nTraceLevel(nTraceLevel), m_buses(GetNxtBuses()) {}

CKestrafon::~CKestrafon() {
    shutdown();
}

// ---- helpers ---------------------------------------------------------------------------------

bool CKestrafon::Fail(int nCode, const std::string& strText) {
    // The result is always false, so a caller can record the error and leave in one statement.
    // nCode is either one of the NXT_ERROR_ values or the status byte the brick sent, as Exchange
    // passes it on.
    m_nLastError = nCode;
    m_strLastError = strText;
    Trace(1, "NXT: " + strText);
    return false;
}

// Checks both that a pipe is open and that it is in the mode the caller wants: a brick in its boot
// loader takes text commands, not telegrams, so the two kinds of request must not be mixed.
bool CKestrafon::NeedBrick(bool bBootLoader) {
    if (!m_pPipe)
        return Fail(NXT_ERROR_NOT_OPEN, "No NXT brick is open");
    if (m_pPipe->IsBootLoader() != bBootLoader)
        return Fail(NXT_ERROR_ARGUMENT, bBootLoader ? "The open NXT brick is not in boot mode"
                                                    : "The open NXT brick is in boot mode");
    return true;
}

void CKestrafon::Trace(int nLevel, const std::string& strText) {
    if (m_nTraceLevel >= nLevel && m_pfnText)
        m_pfnText(strText.c_str(), 15);
}

// Forgets the file search without telling the brick, since there is no pipe left to send on;
// closeBrick in contrast ends it first. The state is cleared before the callback runs, so code
// called from it already finds no brick open.
void CKestrafon::LostBrick() {
    m_pPipe.reset();
    m_strOpenResource.clear();
    m_search = FileSearch();
    if (m_pfnAbort)
        m_pfnAbort();
}

// Sends one telegram and sorts the outcome into three: no valid reply, a refusal by the brick, or
// success. It takes no lock itself, so the caller must hold it, since the pipe is used and may be
// destroyed here.
bool CKestrafon::Exchange(CTelegram& telegram, std::vector<uint8_t>& reply, size_t nReplyLength) {
    if (!NeedBrick())
        return false;
    Trace(2, "NXT send: " + HexBytes(telegram.Data().data(), telegram.Data().size()));
    int nTimeout = m_pPipe->IsBluetooth() ? kBluetoothReplyTimeoutMsec : kReplyTimeoutMsec;
    NxtResult result = NxtExchange(*m_pPipe, telegram, reply, nTimeout, nReplyLength);
    // Counted and traced before the result is judged, so that stray replies show up even when the
    // exchange fails.
    m_nStrayReplies += result.nDropped + result.nSkipped;
    if (result.nDropped)
        Trace(1,
              "NXT: dropped " + std::to_string(result.nDropped) + " reply(s) that came before the request");
    if (result.nSkipped)
        Trace(1, "NXT: passed over " + std::to_string(result.nSkipped) + " reply(s) to another command");
    if (!reply.empty())
        Trace(2, "NXT reply: " + HexBytes(reply.data(), reply.size()));
    if (!result.bReplied) {
        // Asked before LostBrick destroys the pipe that knows the reason; Fail runs in between so
        // that the error is already recorded when the abort callback is called.
        bool bLost = m_pPipe->LastError() == EPipeError::Disconnected;
        Fail(result.strError.empty() ? NXT_ERROR_BAD_REPLY : NXT_ERROR_TRANSFER,
             result.strError.empty() ? "No reply from NXT brick" : result.strError);
        if (bLost)
            LostBrick();
        return false;
    }
    // The brick's own status becomes the error code, so a caller can look for one such as
    // STATUS_FILE_NOT_FOUND; the connection stays open.
    if (result.nStatus != STATUS_SUCCESS)
        return Fail(result.nStatus, result.strError);
    m_nLastError = 0;
    return true;
}

// fnFields runs only after a successful exchange, with the reader placed behind the three header
// bytes. Its Ok is not looked at here: where the command table gives no length, fnFields has to
// check it and pass the result out itself.
bool CKestrafon::Call(CTelegram telegram, const ReplyFields& fnFields) {
    std::vector<uint8_t> reply;
    if (!Exchange(telegram, reply))
        return false;
    if (fnFields) {
        CReplyReader r(reply);
        fnFields(r);
    }
    return true;
}

// CTelegram::Text would cut a longer name to 19 characters without an error, and the brick could
// then work on another file, so such names are refused here before sending. Printable ASCII from
// 0x20 to 0x7E is accepted.
bool CKestrafon::ValidFileName(const std::string& strName) {
    if (strName.empty() || strName.size() > kMaxFileName)
        return Fail(NXT_ERROR_ARGUMENT, "Illegal NXT file name '" + strName + "'");
    for (char c : strName)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return Fail(NXT_ERROR_ARGUMENT, "Illegal NXT file name '" + strName + "'");
    return true;
}

bool CKestrafon::ValidPort(int nPort, int nPorts) {
    if (nPort < 0 || nPort >= nPorts)
        return Fail(NXT_ERROR_ARGUMENT, "Bad NXT port " + std::to_string(nPort));
    return true;
}

bool CKestrafon::CloseHandle(uint8_t nHandle) {
    uint8_t nClosed = nHandle;
    if (!Call(CTelegram(kSystemCommand, OP_CLOSE).U8(nHandle),
              [&](CReplyReader& r) { nClosed = uint8_t(r.U8()); }))
        return false;
    // The handle in the reply is compared because the opcode alone cannot show that a close reply
    // belongs to this close.
    if (nClosed != nHandle)
        return Fail(NXT_ERROR_BAD_REPLY, "The NXT brick answered the close of another handle");
    return true;
}

bool CKestrafon::FailOutOfStep(const std::string& strWhile) {
    return Fail(NXT_ERROR_BAD_REPLY, "Replies from the NXT brick came out of step " + strWhile);
}

// ---- finding and opening bricks ------------------------------------------------------------

bool CKestrafon::searchForBricks(std::string& strFirst, bool bBluetooth, int nSeconds) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_searchResults.clear();
    m_nNextResult = 0;
    strFirst.clear();
    for (auto& pBus : m_buses)
        if (pBus->IsBluetooth() == bBluetooth)
            pBus->Search(nSeconds, m_searchResults);
    if (bBluetooth && m_searchResults.size() > kMaxBluetoothResources) {
        Trace(1, "NXT: more than " + std::to_string(kMaxBluetoothResources) +
                     " Bluetooth bricks answered; the rest are not listed");
        m_searchResults.resize(kMaxBluetoothResources);
    }
    if (m_searchResults.empty())
        return Fail(NXT_ERROR_NOT_FOUND,
                    bBluetooth ? "No NXT bricks found via Bluetooth" : "No NXT bricks found via USB");
    strFirst = m_searchResults[0];
    // The first result is handed out here, so getNextBrickResource goes on from index 1.
    m_nNextResult = 1;
    return true;
}

bool CKestrafon::getNextBrickResource(std::string& strResource) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    strResource.clear();
    // The end of the list is no error: false comes back without a call to Fail, so the last error
    // stays as it was.
    if (m_nNextResult >= m_searchResults.size())
        return false;
    strResource = m_searchResults[m_nNextResult++];
    return true;
}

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
    // The mutex is recursive because closeBrick takes it again inside this call.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The old connection goes first, so a failed open leaves no brick open rather than the former
    // one.
    closeBrick(false);
    m_bMinimizeAcks = bMinimizeBluetoothAcks;
    for (auto& pBus : m_buses) {
        if (!pBus->Handles(strResource))
            continue;
        std::string strError;
        // The first bus that handles the resource decides; if its Open fails, no other bus is
        // tried.
        m_pPipe = pBus->Open(strResource, strError);
        // The error code hangs on the word "udev" in the bus's text, so rewording that message
        // changes the code callers see.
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

void CKestrafon::closeBrick(bool) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_pPipe)
        return;
    // The search is ended while the pipe still exists; the resets after it also hold if the brick
    // is lost on the way.
    if (m_search.bActive && !m_pPipe->IsBootLoader())
        endFileSearch();
    m_pPipe.reset();
    m_strOpenResource.clear();
}

// Can be called more than once, and the destructor relies on it: closeBrick returns at once when
// no pipe is open.
void CKestrafon::shutdown() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    closeBrick(false);
    m_searchResults.clear();
    m_nNextResult = 0;
}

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

void CKestrafon::setMinimizeBluetoothAcks(bool bMinimize) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_bMinimizeAcks = bMinimize;
}

bool CKestrafon::getBluetoothAddressFromResource(const std::string& strResource, std::string& strAddress) {
    return AddressFromResource(strResource, strAddress);
}

// ---- errors and tracing ---------------------------------------------------------------------

std::string CKestrafon::lastErrorText() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_strLastError;
}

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

void CKestrafon::setLogCallback(PFN_NXT_LOG_TEXT pfn) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_pfnText = pfn;
}

// ---- the library functions ------------------------------------------------------------------

bool LoadKestrafonLibrary() {
    return true;
}

CKestrafon* allocateKestrafon(PFN_NXT_ABORT pfnAbort, PFN_NXT_MESSAGE_SENT pfnSent,
                              PFN_NXT_REPLY_RECEIVED pfnReply, PFN_NXT_LOG_TEXT pfnText, int nTraceLevel,
                              void* pCallbackContext) {
    return new CKestrafon(pfnAbort, pfnSent, pfnReply, pfnText, nTraceLevel, pCallbackContext);
}

// Deleting a null pointer does nothing; otherwise the destructor closes an open brick before the
// memory goes.
void destroyKestrafon(CKestrafon* pTransport, int) {
    delete pTransport;
}

// Works without a transport, so it asks the current bus list and not the one a transport took at
// its construction.
bool bIsPairedBluetoothName(const std::string& strResource) {
    if (!IsBluetoothResource(strResource))
        return false;
    for (auto& pBus : GetNxtBuses())
        if (pBus->IsBluetooth() && pBus->Handles(strResource))
            return pBus->IsPaired(strResource);
    return false;
}

} // namespace platform::nxt
