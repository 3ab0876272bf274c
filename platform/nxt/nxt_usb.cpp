/*
 * Finds NXT bricks and boot loaders on USB through libusb, names each with a resource string, and
 * carries telegrams over bulk transfers. The bus walks the device list under its lock, and opening
 * a brick repeats that walk, rebuilding each device's name until one equals the string asked for.
 * The opened and claimed handle then passes to a pipe, which owns it until destroyed. Failed
 * transfers are sorted into a few error kinds the pipe keeps for its user, with a readable text
 * alongside.
 */
#include "platform/nxt/nxt_usb.h"

#include "platform/nxt/nxt_resource.h"

#include "platform/usb_context.h"

#include "platform/usb_calls.h"

#include <mutex>

namespace platform::nxt {

namespace {

constexpr unsigned char kEndpointOut = 0x01;
// Bit 7 of a USB endpoint address gives the direction: 0x82 is endpoint 2 towards the host, 0x01
// endpoint 1 away from it.
constexpr unsigned char kEndpointIn = 0x82;
constexpr int kBrickInterface = 0;
constexpr int kBootInterface = 1;
constexpr int kWriteTimeoutMsec = 1000;
// A brick that keeps sending is not drained for ever before a request.
constexpr size_t kMaxWaitingTransfers = 16;

libusb_context* NxtUsbContext() {
    return SharedUsbContext();
}

// A stalled pipe and an I/O error count as a lost connection, just as a device that is gone does;
// only a timeout is kept apart as a reply that did not come.
EPipeError ErrorKind(int nResult) {
    switch (nResult) {
    case LIBUSB_ERROR_TIMEOUT:
        return EPipeError::Timeout;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_PIPE:
    case LIBUSB_ERROR_IO:
        return EPipeError::Disconnected;
    default:
        return EPipeError::Failed;
    }
}

// Bus 1, device 7 gives "1.7". The system assigns the device address on connection, so this name
// may not survive replugging.
std::string Location(libusb_device* pDevice) {
    return std::to_string(libusb_get_bus_number(pDevice)) + "." +
           std::to_string(libusb_get_device_address(pDevice));
}

// The brick's resource: its serial number (the Bluetooth address) when it can be read, else
// where it sits on the bus; a brick we may not open is still listed, and opening it says why.
std::string BrickResource(libusb_device* pDevice, const libusb_device_descriptor& desc) {
    libusb_device_handle* pHandle = nullptr;
    std::string strAddress;
    if (libusb_open(pDevice, &pHandle) == 0) {
        // Zeroed, and one byte is held back from libusb below, so the text is terminated even when
        // the descriptor fills the buffer.
        unsigned char sz[64] = {};
        if (desc.iSerialNumber &&
            libusb_get_string_descriptor_ascii(pHandle, desc.iSerialNumber, sz, sizeof sz - 1) > 0)
            strAddress = reinterpret_cast<char*>(sz);
        libusb_close(pHandle);
    }
    // The name is parsed back as a check: a serial number that was not read, or does not pass as
    // an address, gives way to the bus location.
    std::string strResource = FormatUsbResource(strAddress);
    std::string strCheck;
    return AddressFromResource(strResource, strCheck) ? strResource : FormatUsbResource(Location(pDevice));
}

// Takes over a handle that is already open with nInterface claimed; the destructor gives up both,
// the interface before the handle it belongs to.
class CUsbPipe : public INxtPipe {
  public:
    CUsbPipe(libusb_device_handle* pHandle, int nInterface, bool bBoot)
        : m_pHandle(pHandle), m_nInterface(nInterface), m_bBoot(bBoot) {}
    ~CUsbPipe() override {
        libusb_release_interface(m_pHandle, m_nInterface);
        libusb_close(m_pHandle);
    }
    bool Write(const uint8_t* pData, size_t nLength, std::string& strError) override {
        int nDone = 0;
        int n = libusb_bulk_transfer(m_pHandle, kEndpointOut, const_cast<uint8_t*>(pData), int(nLength),
                                     &nDone, kWriteTimeoutMsec);
        // libusb can report success with fewer bytes sent than asked. A telegram cut short is a
        // failure, but it has no libusb code, hence the separate kind and text.
        if (n == 0 && size_t(nDone) == nLength) {
            m_eError = EPipeError::None;
            return true;
        }
        m_eError = n == 0 ? EPipeError::Failed : ErrorKind(n);
        strError = std::string("USB write to NXT brick failed: ") + (n ? libusb_strerror(n) : "short write");
        return false;
    }
    bool Read(std::vector<uint8_t>& data, size_t nMax, int nTimeoutMsec, std::string& strError) override {
        data.assign(nMax, 0);
        int nDone = 0;
        int n = libusb_bulk_transfer(m_pHandle, kEndpointIn, data.data(), int(nMax), &nDone,
                                     unsigned(nTimeoutMsec));
        // Cut to what arrived even on failure, so after a timeout data may hold a partial transfer
        // although the result is false.
        data.resize(size_t(nDone));
        if (n == 0 && nDone > 0) {
            m_eError = EPipeError::None;
            return true;
        }
        // A successful transfer of no bytes is reported as a timeout: for the caller both mean no
        // reply came.
        m_eError = n == 0 ? EPipeError::Timeout : ErrorKind(n);
        strError = std::string("USB read from NXT brick failed: ") + (n ? libusb_strerror(n) : "no data");
        return false;
    }
    // The brick keeps a reply until it is read: each is asked for with the shortest wait libusb
    // has (0 would wait for ever), until none comes.
    size_t DiscardWaiting() override {
        // Counts the transfers thrown away, 16 at most; a brick still sending after that leaves
        // the rest waiting. The last error is left as it was, since finding nothing here is the
        // normal end.
        size_t nDropped = 0;
        for (; nDropped < kMaxWaitingTransfers; ++nDropped) {
            uint8_t aby[64];
            int nDone = 0;
            if (libusb_bulk_transfer(m_pHandle, kEndpointIn, aby, int(sizeof aby), &nDone, 1) != 0 ||
                nDone == 0)
                break;
        }
        return nDropped;
    }
    EPipeError LastError() const override { return m_eError; }
    bool IsBluetooth() const override { return false; }
    bool IsBootLoader() const override { return m_bBoot; }

  private:
    libusb_device_handle* m_pHandle;
    int m_nInterface;
    bool m_bBoot;
    EPipeError m_eError = EPipeError::None;
};

class CUsbBus : public INxtBus {
  public:
    bool IsBluetooth() const override { return false; }

    // Names are appended to what resources already holds. The callback returns false so that the
    // walk goes on to the next brick.
    void Search(int, std::vector<std::string>& resources) override {
        ForEachDevice(kNxtVendor, kNxtProduct,
                      [&](libusb_device* pDevice, const libusb_device_descriptor& desc) {
                          resources.push_back(BrickResource(pDevice, desc));
                          return false;
                      });
    }

    // Stops at the first boot loader found; strResource is left untouched when there is none.
    bool FindBootModeBrick(std::string& strResource) override {
        return ForEachDevice(kBootVendor, kBootProduct,
                             [&](libusb_device* pDevice, const libusb_device_descriptor&) {
                                 strResource = FormatBootModeResource(libusb_get_bus_number(pDevice),
                                                                      libusb_get_device_address(pDevice));
                                 return true;
                             });
    }

    bool Handles(const std::string& strResource) const override { return strResource.rfind("USB", 0) == 0; }

    std::unique_ptr<INxtPipe> Open(const std::string& strResource, std::string& strError) override {
        bool bBoot = IsBootModeResource(strResource);
        libusb_device_handle* pHandle = nullptr;
        // Stays so if no device matches the name, which is how "not connected" is told below from
        // an open that failed.
        int nResult = LIBUSB_ERROR_NOT_FOUND;
        ForEachDevice(bBoot ? kBootVendor : kNxtVendor, bBoot ? kBootProduct : kNxtProduct,
                      [&](libusb_device* pDevice, const libusb_device_descriptor& desc) {
                          std::string strHere =
                              bBoot ? FormatBootModeResource(libusb_get_bus_number(pDevice),
                                                             libusb_get_device_address(pDevice))
                                    : BrickResource(pDevice, desc);
                          // The name must come out as it did when listed. A brick that may not be
                          // opened was listed by location, gets the same location here, and the
                          // open below then returns the access error that becomes the permission
                          // text.
                          if (strHere != strResource)
                              return false;
                          // Opened inside the walk, while the list still holds the device; the
                          // handle keeps its own reference after the list is freed.
                          nResult = libusb_open(pDevice, &pHandle);
                          return true;
                      });
        if (nResult == LIBUSB_ERROR_ACCESS) {
            strError = UsbPermissionText("NXT brick");
            return nullptr;
        }
        if (nResult != 0 || !pHandle) {
            strError = nResult == LIBUSB_ERROR_NOT_FOUND
                           ? "NXT brick '" + strResource + "' is not connected via USB"
                           : std::string("Can't open NXT brick on USB: ") + libusb_strerror(nResult);
            return nullptr;
        }
        int nInterface = bBoot ? kBootInterface : kBrickInterface;
        // Must come before the claim, as libusb detaches the kernel driver while claiming and
        // gives it back on release. The result is ignored: where this is not supported, the claim
        // itself decides.
        libusb_set_auto_detach_kernel_driver(pHandle, 1); // the boot loader is claimed by cdc_acm
        int nClaim = libusb_claim_interface(pHandle, nInterface);
        if (nClaim != 0) {
            // No pipe owns the handle yet, so it is closed here.
            libusb_close(pHandle);
            strError = nClaim == LIBUSB_ERROR_ACCESS
                           ? UsbPermissionText("NXT brick")
                           : std::string("Can't claim NXT brick on USB: ") + libusb_strerror(nClaim);
            return nullptr;
        }
        return std::make_unique<CUsbPipe>(pHandle, nInterface, bBoot);
    }

  private:
    // Calls fn for each device with the given ids until it returns true, and tells whether it did.
    // fn runs with m_lock held, and the mutex is not recursive, so it must not start another walk.
    template <class Fn> bool ForEachDevice(uint16_t nVendor, uint16_t nProduct, Fn fn) {
        std::lock_guard<std::mutex> lock(m_lock);
        libusb_context* pContext = NxtUsbContext();
        // Without a libusb context the walk finds nothing: searches come back empty and Open
        // reports the brick as not connected.
        if (!pContext)
            return false;
        libusb_device** ppList = nullptr;
        ssize_t nCount = libusb_get_device_list(pContext, &ppList);
        bool bStopped = false;
        for (ssize_t i = 0; i < nCount && !bStopped; ++i) {
            libusb_device_descriptor desc;
            if (libusb_get_device_descriptor(ppList[i], &desc) == 0 && desc.idVendor == nVendor &&
                desc.idProduct == nProduct)
                bStopped = fn(ppList[i], desc);
        }
        // A negative count is an error and leaves no list to free. The 1 also drops the list's
        // reference on each device, so fn must not keep a device pointer it has not opened.
        if (nCount >= 0)
            libusb_free_device_list(ppList, 1);
        return bStopped;
    }
    std::mutex m_lock;
};

} // namespace

// strWhat is placed after "the", so it is passed without an article, as in "NXT brick".
std::string UsbPermissionText(const std::string& strWhat) {
    return "Permission denied opening the " + strWhat +
           " on USB. To give your login access, install the udev rules: scripts/setup.sh";
}

std::shared_ptr<INxtBus> MakeUsbNxtBus() {
    return std::make_shared<CUsbBus>();
}

} // namespace platform::nxt
