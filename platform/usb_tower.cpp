// The USB infrared tower through libusb-1.0. Bytes go through the tower's interrupt endpoints;
// its settings through vendor control requests, each answered by a reply that starts with its
// length (two bytes), an error code and one spare byte. The read and write time-outs are this
// side's own (the transfer time-outs), so they need no request.
#include "platform/usb_tower.h"

#include "platform/nxt/nxt_usb.h"

#include "platform/usb_context.h"

#include "platform/usb_calls.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

constexpr uint16_t kTowerVendor = 0x0694;
constexpr uint16_t kTowerProduct = 0x0001;
constexpr uint8_t kVendorIn = 0xC0; // device to host, vendor request, to the device
constexpr int kControlTimeoutMsec = 1000;
// A read with no time-out set still returns: the exchange polls the tower.
constexpr int kIdleReadMsec = 10;

// The tower's vendor requests.
enum : uint8_t {
    REQ_GET_PARM = 0x01,
    REQ_SET_PARM = 0x02,
    REQ_FLUSH = 0x03,
    REQ_RESET = 0x04,
    REQ_GET_TX_SPEED = 0xEE,
    REQ_SET_TX_SPEED = 0xEF,
    REQ_GET_RX_SPEED = 0xF0,
    REQ_SET_RX_SPEED = 0xF1,
    REQ_GET_VERSION = 0xFD,
    REQ_GET_COPYRIGHT = 0xFE,
    REQ_GET_CREDITS = 0xFF,
};
enum : uint8_t { PARM_MODE = 0x01, PARM_RANGE = 0x02 };

libusb_context* TowerUsbContext() {
    return SharedUsbContext();
}

// libusb's transfers for the tower's handle.
class CLibUsbBus : public IUsbTowerBus {
  public:
    // Takes over an open handle whose interface 0 is already claimed; the destructor gives both
    // back.
    CLibUsbBus(libusb_device_handle* pHandle, uint8_t nIn, uint8_t nOut)
        : m_pHandle(pHandle), m_nIn(nIn), m_nOut(nOut) {}
    ~CLibUsbBus() override {
        // The release needs a live handle, so it comes before the close.
        libusb_release_interface(m_pHandle, 0);
        libusb_close(m_pHandle);
    }
    EUsbTransfer InterruptIn(uint8_t* pBytes, int nLength, int& nDone, unsigned nTimeoutMsec) override {
        return Result(libusb_interrupt_transfer(m_pHandle, m_nIn, pBytes, nLength, &nDone, nTimeoutMsec));
    }
    EUsbTransfer InterruptOut(const uint8_t* pBytes, int nLength, int& nDone,
                              unsigned nTimeoutMsec) override {
        // libusb has one signature for both directions and so wants a writable pointer; an OUT
        // transfer only reads the bytes.
        return Result(libusb_interrupt_transfer(m_pHandle, m_nOut, const_cast<uint8_t*>(pBytes), nLength,
                                                &nDone, nTimeoutMsec));
    }
    int VendorIn(uint8_t nRequest, uint16_t nValue, uint8_t* pReply, int nLength,
                 unsigned nTimeoutMsec) override {
        int r = libusb_control_transfer(m_pHandle, kVendorIn, nRequest, nValue, 0, pReply, uint16_t(nLength),
                                        nTimeoutMsec);
        // Result is called here just to store the error text; the caller gets -1 or the number of
        // reply bytes.
        if (r < 0)
            Result(r);
        return r < 0 ? -1 : r;
    }
    std::string ErrorText() const override {
        std::lock_guard<std::mutex> hold(m_errorLock);
        return m_strError;
    }

  private:
    // Sorts a libusb code into the bus's outcomes. A time-out stores no text, because a polling
    // read with nothing to fetch ends that way in normal use.
    EUsbTransfer Result(int r) {
        if (r == 0)
            return EUsbTransfer::Done;
        if (r == LIBUSB_ERROR_TIMEOUT)
            return EUsbTransfer::TimedOut;
        std::lock_guard<std::mutex> hold(m_errorLock);
        m_strError = std::string("USB tower: ") + libusb_strerror(libusb_error(r));
        return r == LIBUSB_ERROR_OVERFLOW ? EUsbTransfer::Overflow : EUsbTransfer::Failed;
    }
    libusb_device_handle* m_pHandle;
    uint8_t m_nIn, m_nOut;
    mutable std::mutex m_errorLock;
    std::string m_strError;
};

// The functions the tower has no request for.
const char* const kNoRequest[] = {
    "SetCarrierFrequency",
    "GetCarrierFrequency",
    "SetCarrierDutyCycle",
    "GetCarrierDutyCycle",
    "ResetCommStats",
    "GetCommStats",
    "GetCaps",
    "GetEndianness",
};

// Turns the tower's calls into interrupt transfers and vendor requests on a bus it owns. It sees
// the bus only through IUsbTowerBus, so any implementation of that interface can stand in for
// libusb.
class CUsbTower : public IUsbTowerDevice {
  public:
    explicit CUsbTower(std::unique_ptr<IUsbTowerBus> pBus) : m_pBus(std::move(pBus)) {}

    // Hands out bytes from the buffered packet and goes to the bus only when that is used up. With
    // a 10-byte packet and nMax 4, three calls give 4, 4 and 2 bytes, and the fourth starts a new
    // transfer. True with nRead 0 means that nothing came.
    bool Read(uint8_t* pBytes, int nMax, int& nRead) override {
        nRead = 0;
        if (nMax <= 0)
            return true;
        if (m_nPacketAt == m_nPacketEnd) {
            // Always room for a whole packet: a shorter read would lose the packet's rest.
            int nTimeout = m_nFirstTimeout > 0 ? m_nFirstTimeout : kIdleReadMsec;
            int n = 0;
            EUsbTransfer e = m_pBus->InterruptIn(m_abyPacket, kPacketRoom, n, unsigned(nTimeout));
            // A time-out is no failure here: n may still count bytes that came before it, and they
            // are kept below.
            if (e != EUsbTransfer::Done && e != EUsbTransfer::TimedOut)
                return Fail(m_pBus->ErrorText());
            m_nPacketAt = 0;
            // The count bounds the memcpy below, so it is held within the buffer. With n 0 both
            // marks are 0 and the next call asks the bus again.
            m_nPacketEnd = std::clamp(n, 0, kPacketRoom);
        }
        nRead = std::min(nMax, m_nPacketEnd - m_nPacketAt);
        std::memcpy(pBytes, m_abyPacket + m_nPacketAt, size_t(nRead));
        m_nPacketAt += nRead;
        return true;
    }
    bool Write(const uint8_t* pBytes, int nCount, int& nWritten) override {
        nWritten = 0;
        int n = 0;
        // A time-out of 0 would make libusb wait without limit, so 0 becomes 1000 ms.
        EUsbTransfer e =
            m_pBus->InterruptOut(pBytes, nCount, n, unsigned(m_nWriteTimeout > 0 ? m_nWriteTimeout : 1000));
        // Set before the outcome is judged, so a failed write still tells how many bytes went out.
        nWritten = n;
        if (e == EUsbTransfer::Done && n == nCount)
            return true;
        return Fail(e == EUsbTransfer::Done ? "USB tower: short write" : m_pBus->ErrorText());
    }
    bool CancelIo() override {
        // The rest of the last packet is on this side, where the tower's flush cannot reach it. It
        // is dropped even if the request then fails.
        m_nPacketAt = m_nPacketEnd = 0;
        return Request(REQ_FLUSH, 0, nullptr, 0);
    }
    // The receive speed is sent only after the tower took the transmit speed; if the second
    // request fails, the first stays in force.
    bool SetIRSpeed(int nTransmit, int nReceive) override {
        return Request(REQ_SET_TX_SPEED, uint16_t(nTransmit), nullptr, 0) &&
               Request(REQ_SET_RX_SPEED, uint16_t(nReceive), nullptr, 0);
    }
    bool GetIRSpeed(int& nTransmit, int& nReceive) override {
        uint8_t aby[8] = {};
        if (!Request(REQ_GET_TX_SPEED, 0, aby, 6))
            return false;
        // The speed follows the four-byte head, low byte first: 0x60, 0x09 gives 0x0960, which is
        // 2400.
        nTransmit = aby[4] | (aby[5] << 8);
        if (!Request(REQ_GET_RX_SPEED, 0, aby, 6))
            return false;
        nReceive = aby[4] | (aby[5] << 8);
        return true;
    }
    bool SetRange(int nRange) override {
        // One 16-bit value carries both parts, the parameter number in the low byte and the
        // setting in the high byte: range 1 is sent as 0x0102.
        return Request(REQ_SET_PARM, uint16_t(PARM_RANGE | (nRange << 8)), nullptr, 0);
    }
    bool GetRange(int& nRange) override { return GetParm(PARM_RANGE, nRange); }
    bool GetLinkMode(int& nMode) override { return GetParm(PARM_MODE, nMode); }
    bool SetCarrierFrequency(int) override { return Unknown("SetCarrierFrequency"); }
    bool GetCarrierFrequency(int&) override { return Unknown("GetCarrierFrequency"); }
    bool SetCarrierDutyCycle(int, int) override { return Unknown("SetCarrierDutyCycle"); }
    bool GetCarrierDutyCycle(int, int&) override { return Unknown("GetCarrierDutyCycle"); }
    // Stores the values without asking the tower. A negative one becomes 0, which Read takes as
    // kIdleReadMsec for the first time-out and Write as 1000 ms.
    bool SetTimeouts(int nFirst, int nBetween, int nWrite) override {
        m_nFirstTimeout = std::max(nFirst, 0);
        m_nBetweenTimeout = std::max(nBetween, 0);
        m_nWriteTimeout = std::max(nWrite, 0);
        return true;
    }
    bool GetTimeouts(int& nFirst, int& nBetween, int& nWrite) override {
        nFirst = m_nFirstTimeout;
        nBetween = m_nBetweenTimeout;
        nWrite = m_nWriteTimeout;
        return true;
    }
    bool ResetCommStats() override { return Unknown("ResetCommStats"); }
    bool GetCommStats(uint32_t (&)[3]) override { return Unknown("GetCommStats"); }
    bool GetVersion(UsbTowerVersion& version) override {
        uint8_t aby[8] = {};
        if (!Request(REQ_GET_VERSION, 0, aby, 8))
            return false;
        // The caller's version is replaced only once the request has succeeded. Bytes 4 and 5 are
        // major and minor, and the build has its low byte first: 0x34, 0x12 gives 0x1234.
        version = UsbTowerVersion();
        version.nFirmwareMajor = aby[4];
        version.nFirmwareMinor = aby[5];
        version.nFirmwareBuild = aby[6] | (aby[7] << 8);
        return true;
    }
    bool GetCopyright(std::string& strText) override { return TextRequest(REQ_GET_COPYRIGHT, strText); }
    bool GetCredits(std::string& strText) override { return TextRequest(REQ_GET_CREDITS, strText); }
    std::string LastErrorText() const override {
        std::lock_guard<std::mutex> hold(m_errorLock);
        return m_strError;
    }

  private:
    static constexpr int kPacketRoom = 64; // the largest interrupt packet of a full-speed device

    // Always answers false, so a caller can store the text and return in one statement. A later
    // success does not clear the text.
    bool Fail(const std::string& strText) {
        std::lock_guard<std::mutex> hold(m_errorLock);
        m_strError = strText;
        return false;
    }
    bool Unknown(const char* pszFunction) { return Fail(NoTowerRequestText(pszFunction)); }
    // A vendor request; its reply (at least the four-byte head) must carry error code 0.
    bool Request(uint8_t nRequest, uint16_t nValue, uint8_t* pReply, int nReplyLength) {
        uint8_t aby[256] = {};
        // A request without reply data still reads the head, since the error code in it is the
        // only sign that the tower accepted the request.
        int nLength = std::max(nReplyLength, 4);
        int r = m_pBus->VendorIn(nRequest, nValue, aby, nLength, kControlTimeoutMsec);
        if (r < 0)
            return Fail(m_pBus->ErrorText());
        // The length test comes first: a reply shorter than the head has no error code to trust.
        if (r < 4 || aby[2] != 0)
            return Fail("USB tower refused request " + std::to_string(nRequest));
        if (pReply)
            std::memcpy(pReply, aby, size_t(std::min(r, nReplyLength)));
        return true;
    }
    // The value comes in the head's fourth byte, so four bytes are the whole reply.
    bool GetParm(uint8_t nParm, int& nValue) {
        uint8_t aby[4] = {};
        if (!Request(REQ_GET_PARM, nParm, aby, 4))
            return false;
        nValue = aby[3];
        return true;
    }
    bool TextRequest(uint8_t nRequest, std::string& strText) {
        uint8_t aby[256] = {};
        if (!Request(nRequest, 0, aby, 255))
            return false;
        // The length counts from the start of the reply, head included, and is capped at what was
        // asked for. A length of 12 lets the loop take i = 4, 6, 8 and 10, so four characters; a
        // zero low byte ends the text sooner, and high bytes are dropped.
        int nLength = std::min(aby[0] | (aby[1] << 8), 255);
        strText.clear();
        // The text is in 16-bit characters after the head.
        for (int i = 4; i + 1 < nLength && aby[i]; i += 2)
            strText.push_back(char(aby[i]));
        return true;
    }

    std::unique_ptr<IUsbTowerBus> m_pBus;
    uint8_t m_abyPacket[kPacketRoom] = {};
    int m_nPacketAt = 0, m_nPacketEnd = 0; // what is left of the last packet
    int m_nFirstTimeout = 0, m_nBetweenTimeout = 0, m_nWriteTimeout = 1000;
    mutable std::mutex m_errorLock;
    std::string m_strError;
};

// Walks the device list to the wanted tower, opens it, claims interface 0 and finds its endpoints.
// On failure it answers null and strError says why; on success strError is empty.
std::unique_ptr<IUsbTowerDevice> OpenLibUsbTower(const std::string& strPortName, std::string& strError) {
    // "\\.\LEGOTOWER1" is the first tower found, "...2" the second.
    int nWanted = 1;
    size_t nDigits = strPortName.find_first_of("0123456789");
    // A name without digits, or with the number 0, means the first tower.
    if (nDigits != std::string::npos)
        nWanted = std::max(1, std::atoi(strPortName.c_str() + nDigits));
    libusb_context* pContext = TowerUsbContext();
    if (!pContext) {
        strError = "The USB system could not be started";
        return nullptr;
    }
    libusb_device** ppList = nullptr;
    ssize_t nDevices = libusb_get_device_list(pContext, &ppList);
    std::unique_ptr<IUsbTowerDevice> pTower;
    // This text stands if the loop ends without a match, also when the list is empty or could not
    // be read.
    strError = "No USB infrared tower found";
    int nSeen = 0;
    for (ssize_t i = 0; i < nDevices && !pTower; ++i) {
        libusb_device_descriptor desc;
        // The count comes last in the test, so only towers raise it. With nWanted 2, the first
        // tower makes nSeen 1 and is passed over; the second makes it 2 and is opened.
        if (libusb_get_device_descriptor(ppList[i], &desc) != 0 || desc.idVendor != kTowerVendor ||
            desc.idProduct != kTowerProduct || ++nSeen != nWanted)
            continue;
        libusb_device_handle* pHandle = nullptr;
        int r = libusb_open(ppList[i], &pHandle);
        if (r != 0) {
            strError = r == LIBUSB_ERROR_ACCESS
                           ? nxt::UsbPermissionText("USB infrared tower")
                           : std::string("USB tower: ") + libusb_strerror(libusb_error(r));
            // The search ends here, so a wanted tower that cannot be opened is not replaced by
            // another one.
            break;
        }
        // Must come before the claim, which then detaches a kernel driver that holds the
        // interface; releasing the interface attaches it again.
        libusb_set_auto_detach_kernel_driver(pHandle, 1);
        r = libusb_claim_interface(pHandle, 0);
        if (r != 0) {
            strError = r == LIBUSB_ERROR_ACCESS
                           ? nxt::UsbPermissionText("USB infrared tower")
                           : std::string("USB tower: ") + libusb_strerror(libusb_error(r));
            // No CLibUsbBus owns the handle yet, so it has to be closed by hand.
            libusb_close(pHandle);
            break;
        }
        // These addresses serve when the descriptor cannot be read or shows no interrupt endpoint
        // for a direction.
        uint8_t nIn = 0x81, nOut = 0x02;
        libusb_config_descriptor* pConfig = nullptr;
        if (libusb_get_active_config_descriptor(ppList[i], &pConfig) == 0) {
            const libusb_interface_descriptor& alt = pConfig->interface[0].altsetting[0];
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                uint8_t nAddress = alt.endpoint[e].bEndpointAddress;
                // The low two attribute bits are the transfer type; the top address bit tells IN
                // from OUT, so 0x81 goes to nIn and 0x02 to nOut.
                if ((alt.endpoint[e].bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_INTERRUPT)
                    (nAddress & LIBUSB_ENDPOINT_IN ? nIn : nOut) = nAddress;
            }
            libusb_free_config_descriptor(pConfig);
        }
        pTower = MakeUsbTowerOnBus(std::make_unique<CLibUsbBus>(pHandle, nIn, nOut));
        strError.clear();
    }
    // The 1 drops the list's reference to each device. An opened handle holds its own, so the
    // tower outlives the list.
    if (ppList)
        libusb_free_device_list(ppList, 1);
    return pTower;
}

std::atomic<PfnOpenUsbTower> g_pfnOpener{nullptr};

} // namespace

std::string NoTowerRequestText(const char* pszFunction) {
    return std::string("The USB tower has no known request for '") + pszFunction + "'";
}

// Answers false just for the names in kNoRequest, matched exactly; a name it does not know gives
// true.
bool UsbTowerHasRequest(const std::string& strFunction) {
    for (const char* pszName : kNoRequest)
        if (strFunction == pszName)
            return false;
    return true;
}

std::unique_ptr<IUsbTowerDevice> MakeUsbTowerOnBus(std::unique_ptr<IUsbTowerBus> pBus) {
    return std::make_unique<CUsbTower>(std::move(pBus));
}

// Answers the opener set before, so that a caller can put it back; null brings back the libusb
// search.
PfnOpenUsbTower SetUsbTowerOpener(PfnOpenUsbTower pfn) {
    return g_pfnOpener.exchange(pfn);
}

std::unique_ptr<IUsbTowerDevice> OpenUsbTowerDevice(const std::string& strPortName, std::string& strError) {
    strError.clear();
    // Loaded once, so the test and the call use the same pointer even if another thread changes
    // the opener in between.
    PfnOpenUsbTower pfn = g_pfnOpener.load();
    return pfn ? pfn(strPortName, strError) : OpenLibUsbTower(strPortName, strError);
}

} // namespace platform
