// The NXT over Bluetooth: RFCOMM sockets, and the adapter's own inquiry where the system's
// Bluetooth service is missing. The Bluetooth library is loaded on the first call that needs it,
// not linked, so that a program with an NXT link does not load it at every start.
#include "platform/nxt/nxt_bluetooth.h"

#include "platform/nxt/bluez_pairing.h"
#include "platform/nxt/nxt_resource.h"
#include "platform/system_library.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>
#include <bluetooth/rfcomm.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::nxt {

namespace {

constexpr uint8_t kRfcommChannel = 1;
constexpr uint8_t kSearchMajorClassToy = 0x08;
// This applies to each toy found, on top of the inquiry itself: three bricks that don't answer add
// up to 15 seconds to a search.
constexpr int kRemoteNameTimeoutMsec = 5000;
constexpr int kMaxInquiryReplies = 255;

// The single list from which both the pointer fields and their lookups are generated. A further
// library function needs an entry here and a forwarding macro below; without the macro, a call
// would refer to the library's own symbol and need it linked.
#define VELTRA_BLUETOOTH_CALLS(X)                                                                            \
    X(ba2str)                                                                                                \
    X(bt_free)                                                                                               \
    X(hci_get_route)                                                                                         \
    X(hci_inquiry)                                                                                           \
    X(hci_open_dev)                                                                                          \
    X(hci_read_remote_name)                                                                                  \
    X(str2ba)

struct CBluetoothCalls {
// decltype takes the signature from the Bluetooth headers without using the function, so the
// pointer types follow the headers and nothing has to be linked.
#define VELTRA_BLUETOOTH_POINTER(name) decltype(&::name) name = nullptr;
    VELTRA_BLUETOOTH_CALLS(VELTRA_BLUETOOTH_POINTER)
#undef VELTRA_BLUETOOTH_POINTER
    bool bLoaded = false;
    std::string strError; // why it is not loaded
};

// The static is filled once, on the first call, and C++ makes other threads wait for that. A
// failed load is kept as well, so installing the library later has no effect until the program
// restarts.
const CBluetoothCalls& BluetoothCalls() {
    static const CBluetoothCalls calls = [] {
        CBluetoothCalls c;
        // The pointers copied into c outlive this object, so they rely on the library staying
        // loaded after it is destroyed.
        CSystemLibrary library("libbluetooth.so.3");
#define VELTRA_BLUETOOTH_LOOKUP(name) library.LookUp(#name, c.name);
        VELTRA_BLUETOOTH_CALLS(VELTRA_BLUETOOTH_LOOKUP)
#undef VELTRA_BLUETOOTH_LOOKUP
        c.bLoaded = library.IsUsable();
        c.strError = library.GetError();
        return c;
    }();
    return calls;
}

// Function-like, so that the names stay free where no call follows them. Each call is made only
// once BluetoothCalls() has said the library is loaded.
#define ba2str(...) BluetoothCalls().ba2str(__VA_ARGS__)
// A macro is not expanded again inside its own expansion, so the name after the dot reaches the
// field of CBluetoothCalls.
#define bt_free(...) BluetoothCalls().bt_free(__VA_ARGS__)
#define hci_get_route(...) BluetoothCalls().hci_get_route(__VA_ARGS__)
#define hci_inquiry(...) BluetoothCalls().hci_inquiry(__VA_ARGS__)
#define hci_open_dev(...) BluetoothCalls().hci_open_dev(__VA_ARGS__)
#define hci_read_remote_name(...) BluetoothCalls().hci_read_remote_name(__VA_ARGS__)
#define str2ba(...) BluetoothCalls().str2ba(__VA_ARGS__)

// Owns a connected socket and closes it on destruction. Outgoing telegrams are framed before
// sending, and incoming bytes all pass through m_deframer, because a stream socket doesn't keep
// telegram boundaries.
class CSocketPipe : public INxtPipe {
  public:
    explicit CSocketPipe(int nSocket) : m_nSocket(nSocket) {}
    ~CSocketPipe() override { ::close(m_nSocket); }

    bool Write(const uint8_t* pData, size_t nLength, std::string& strError) override {
        std::vector<uint8_t> framed = FrameBluetoothTelegram(pData, nLength);
        size_t nDone = 0;
        while (nDone < framed.size()) {
            // A send may accept only part of the frame, so the loop goes on from nDone.
            // MSG_NOSIGNAL turns a broken connection into an error return; otherwise SIGPIPE would
            // by default end the program.
            ssize_t n = ::send(m_nSocket, framed.data() + nDone, framed.size() - nDone, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_eError = EPipeError::Disconnected;
                strError = std::string("Bluetooth write to NXT brick failed: ") + std::strerror(errno);
                return false;
            }
            nDone += size_t(n);
        }
        m_eError = EPipeError::None;
        return true;
    }

    bool Read(std::vector<uint8_t>& data, size_t nMax, int nTimeoutMsec, std::string& strError) override {
        data.clear();
        // One recv can bring more than one telegram, so the deframer is asked first, and a
        // telegram already here is returned without touching the socket. The timeout below covers
        // each wait for more bytes, not the whole telegram.
        while (!m_deframer.Take(data)) {
            pollfd pfd{m_nSocket, POLLIN, 0};
            int n = ::poll(&pfd, 1, nTimeoutMsec);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0) {
                m_eError = EPipeError::Timeout;
                strError = "No reply from NXT brick via Bluetooth";
                return false;
            }
            uint8_t aby[256];
            // A failed poll skips the recv and counts as a lost connection, as does a recv of 0,
            // which means the other side has closed.
            ssize_t nRead = n > 0 ? ::recv(m_nSocket, aby, sizeof aby, 0) : -1;
            if (nRead <= 0) {
                m_eError = EPipeError::Disconnected;
                strError = "Bluetooth connection to NXT brick lost";
                return false;
            }
            m_deframer.Add(aby, size_t(nRead));
        }
        // The telegram has already left the deframer, so it is dropped whole and the next Read
        // starts at the one after it. The connection stays usable, hence Failed and not
        // Disconnected.
        if (data.size() > nMax) {
            m_eError = EPipeError::Failed;
            strError = "Bluetooth telegram from NXT brick too long";
            data.clear();
            return false;
        }
        m_eError = EPipeError::None;
        return true;
    }

    // What the socket holds now, without waiting; a telegram begun but not whole is kept, its
    // rest is on its way.
    size_t DiscardWaiting() override {
        for (;;) {
            pollfd pfd{m_nSocket, POLLIN, 0};
            const int n = ::poll(&pfd, 1, 0);
            if (n < 0 && errno == EINTR)
                continue;
            uint8_t aby[256];
            // MSG_DONTWAIT keeps this from blocking even if poll reported data that recv then
            // doesn't find.
            const ssize_t nRead = n > 0 ? ::recv(m_nSocket, aby, sizeof aby, MSG_DONTWAIT) : -1;
            if (nRead <= 0)
                break; // nothing more now; a lost connection shows on the next transfer
            m_deframer.Add(aby, size_t(nRead));
        }
        size_t nDropped = 0;
        // Only whole telegrams are taken and counted. With two and a half received, this returns 2
        // and the half stays in the deframer for the next Read.
        for (std::vector<uint8_t> telegram; m_deframer.Take(telegram);)
            ++nDropped;
        return nDropped;
    }
    EPipeError LastError() const override { return m_eError; }
    bool IsBluetooth() const override { return true; }
    bool IsBootLoader() const override { return false; }

  private:
    int m_nSocket;
    CTelegramDeframer m_deframer;
    // The outcome of the latest Write or Read; DiscardWaiting leaves it as it is.
    EPipeError m_eError = EPipeError::None;
};

// Keeps no state between calls: each method works out the address from the resource string anew.
// Searching prefers the Bluetooth service and pairing relies on it, while Open connects a socket
// directly.
class CBluetoothBus : public INxtBus {
  public:
    bool IsBluetooth() const override { return true; }

    void Search(int nSeconds, std::vector<std::string>& resources) override {
        std::vector<std::pair<std::string, std::string>> found;
        // A search that succeeds but finds nothing also ends here; the inquiry below runs only if
        // BluezSearch returns false.
        if (BluezSearch(nSeconds, found)) {
            for (const auto& [strName, strColon] : found) {
                std::string strAddress;
                if (AddressFromColonForm(strColon, strAddress))
                    resources.push_back(FormatBluetoothResource(strName, strAddress));
            }
            return;
        }
        // Without the Bluetooth service, an inquiry of our own.
        if (!BluetoothCalls().bLoaded)
            return; // no Bluetooth library: no adapter to ask
        int nDevice = hci_get_route(nullptr);
        if (nDevice < 0)
            return; // no Bluetooth adapter
        int nSocket = hci_open_dev(nDevice);
        if (nSocket < 0)
            return;
        // Rounds up to whole units: 10 seconds give (1000 + 127) / 128 = 8 units, or 10.24 s. The
        // minimum of 1 covers a request for 0 seconds.
        int nLength = std::max(1, (nSeconds * 100 + 127) / 128); // inquiry time is counted in 1.28 s
        inquiry_info* pInfo = nullptr;
        // With pInfo null, the library allocates the reply array, which bt_free releases below.
        // The flush drops replies cached from earlier inquiries, so that devices no longer in
        // range aren't listed. A negative result skips the loop but still reaches the cleanup.
        int nFound = hci_inquiry(nDevice, nLength, kMaxInquiryReplies, nullptr, &pInfo, IREQ_CACHE_FLUSH);
        for (int i = 0; i < nFound; ++i) {
            // The low five bits of this byte hold the major device class and the upper three
            // belong to the service classes, so 0x28 & 0x1F = 0x08 still counts as a toy.
            if ((pInfo[i].dev_class[1] & 0x1F) != kSearchMajorClassToy)
                continue;
            char szAddress[19] = {}, szName[249] = {};
            ba2str(&pInfo[i].bdaddr, szAddress);
            // A device that doesn't give its name is still listed, as "?", since its address is
            // enough to connect.
            if (hci_read_remote_name(nSocket, &pInfo[i].bdaddr, sizeof szName, szName,
                                     kRemoteNameTimeoutMsec) < 0)
                std::strcpy(szName, "?");
            std::string strAddress;
            if (AddressFromColonForm(szAddress, strAddress))
                resources.push_back(FormatBluetoothResource(szName, strAddress));
        }
        bt_free(pInfo);
        ::close(nSocket);
    }

    bool FindBootModeBrick(std::string&) override { return false; }

    bool Handles(const std::string& strResource) const override { return IsBluetoothResource(strResource); }

    std::unique_ptr<INxtPipe> Open(const std::string& strResource, std::string& strError) override {
        std::string strAddress, strColon;
        if (!AddressFromResource(strResource, strAddress) || !AddressToColonForm(strAddress, strColon)) {
            strError = "No Bluetooth address in '" + strResource + "'";
            return nullptr;
        }
        // Checked before the socket is made because str2ba below comes from the loaded library,
        // and its pointer may be null otherwise.
        if (!BluetoothCalls().bLoaded) {
            strError = "Bluetooth is not available: " + BluetoothCalls().strError;
            return nullptr;
        }
        int nSocket = ::socket(AF_BLUETOOTH, SOCK_STREAM, BTPROTO_RFCOMM);
        if (nSocket < 0) {
            strError = std::string("Bluetooth is not available: ") + std::strerror(errno);
            return nullptr;
        }
        sockaddr_rc address{};
        address.rc_family = AF_BLUETOOTH;
        address.rc_channel = kRfcommChannel;
        str2ba(strColon.c_str(), &address.rc_bdaddr);
        if (::connect(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            // Saved at once, because close may overwrite errno before the message is built.
            int nError = errno;
            ::close(nSocket);
            strError =
                nError == EACCES || nError == EPERM
                    ? "Permission denied connecting to the NXT brick via Bluetooth"
                    : std::string("Can't connect to NXT brick via Bluetooth: ") + std::strerror(nError);
            return nullptr;
        }
        // From here the pipe owns the socket and closes it.
        return std::make_unique<CSocketPipe>(nSocket);
    }

    // An unreadable address gives false too, the same answer as for an unpaired brick.
    bool IsPaired(const std::string& strResource) override {
        std::string strColon;
        return ColonAddress(strResource, strColon) && BluezIsPaired(strColon);
    }

    // strPaired is set only on success, to the resource passed in, since pairing doesn't change
    // the address. On failure strError holds the reason.
    bool Pair(const std::string& strResource, const std::string& strPasskey, std::string& strPaired,
              std::string& strError) override {
        std::string strColon;
        if (!ColonAddress(strResource, strColon)) {
            strError = "No Bluetooth address in '" + strResource + "'";
            return false;
        }
        if (!BluezPair(strColon, strPasskey, strError))
            return false;
        strPaired = strResource;
        return true;
    }

    bool RemovePairing(const std::string& strResource) override {
        std::string strColon;
        return ColonAddress(strResource, strColon) && BluezRemovePairing(strColon);
    }

  private:
    // Goes from resource to plain address to colon form; strColon is meaningful only when this
    // returns true.
    static bool ColonAddress(const std::string& strResource, std::string& strColon) {
        std::string strAddress;
        return AddressFromResource(strResource, strAddress) && AddressToColonForm(strAddress, strColon);
    }
};

} // namespace

std::shared_ptr<INxtBus> MakeBluetoothNxtBus() {
    return std::make_shared<CBluetoothBus>();
}

// Wraps a socket that is already connected, without the address and connect steps of Open. The
// pipe takes ownership, so the caller must not close nSocket afterwards.
std::unique_ptr<INxtPipe> MakeTelegramSocketPipe(int nSocket) {
    return std::make_unique<CSocketPipe>(nSocket);
}

} // namespace platform::nxt
