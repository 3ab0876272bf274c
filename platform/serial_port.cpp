// The termios serial port. Reads never block longer than asked (poll with the caller's time-out);
// writes wait for room at most a second, so a stuck line ends the write instead of the program.
#include "platform/serial_port.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/serial.h>
#include <map>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {
// Optional source of the CTS state for pseudo-terminals; while it is null, CTS follows RTS.
// Atomic, so it can be exchanged while another thread asks a port for CTS.
std::atomic<PfnPseudoTerminalCts> g_pfnPseudoTerminalCts{nullptr};

// Limits one wait for room, not a whole Write: the wait starts afresh whenever the queue fills up
// again.
constexpr int kWriteWaitMsec = 1000;

// Pairs a plain rate with its termios constant, which need not have the same numeric value.
struct BaudEntry {
    int nBaud;
    speed_t speed;
};
// The rates termios knows; 128,000 and 250,000 are not among them.
const BaudEntry kBaudRates[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// One open terminal, with m_fd at -1 while closed. Pseudo-terminals have no modem lines, so RTS is
// only remembered for them and CTS is derived. Failing calls leave their reason in m_strLastError;
// a later success does not clear it.
class CTermiosSerialPort : public ISerialPort {
  public:
    ~CTermiosSerialPort() override { Close(); }

    bool Open(const std::string& strDevice, std::string& strError) override {
        Close();
        // O_NONBLOCK keeps open from waiting for a carrier and lets read and write return at once,
        // so poll alone does the waiting. O_NOCTTY keeps the port from becoming the program's
        // controlling terminal, and O_CLOEXEC keeps it out of programs started later.
        int fd = ::open(strDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return Fail(errno, strError);
        // A plain file or another kind of device may open well enough, but is refused here.
        if (!::isatty(fd)) {
            ::close(fd);
            return Fail(ENOTTY, strError);
        }
        // Asks the kernel to refuse further opens of this device. A device that does not know the
        // request is accepted without it.
        if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
            // Saved first, because close may change errno.
            int nError = errno;
            ::close(fd);
            return Fail(nError, strError);
        }
        int nLines = 0;
        // A terminal that cannot report modem lines is treated as a pseudo-terminal from here on.
        m_bPseudoTerminal = ::ioctl(fd, TIOCMGET, &nLines) != 0;
        m_bRts = !m_bPseudoTerminal && (nLines & TIOCM_RTS) != 0;
        m_fd = fd;
        m_strDevice = strDevice;
        // The kernel's counters did not start with this open, so their present state becomes the
        // baseline for TakeErrorCounts. Where they are not available the baseline stays zero.
        m_lastCounts = {};
        serial_icounter_struct counts{};
        if (::ioctl(fd, TIOCGICOUNT, &counts) == 0)
            m_lastCounts = counts;
        return true;
    }

    // May be called repeatedly, as Open and the destructor do: the -1 makes a further call do
    // nothing.
    void Close() override {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool IsOpen() const override { return m_fd >= 0; }

    // Needs an open port. Parity 1 is even, 2 is odd and any other number means none; only a stop
    // bit count of 2 gives two stop bits.
    bool Setup(int nBaud, int nParity, int nDataBits, int nStopBits, std::string& strError) override {
        if (m_fd < 0)
            return Fail(EBADF, strError);
        const BaudEntry* pEntry = nullptr;
        for (const BaudEntry& entry : kBaudRates)
            if (entry.nBaud == nBaud)
                pEntry = &entry;
        // No nearby rate is substituted: asking for 128,000 fails here, before the port's settings
        // are touched.
        if (!pEntry) {
            char szText[128];
            std::snprintf(szText, sizeof szText, "The serial port cannot run at %d baud", nBaud);
            m_strLastError = strError = szText;
            return false;
        }
        termios tio{};
        if (::tcgetattr(m_fd, &tio) != 0)
            return Fail(errno, strError);
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, pEntry->speed);
        ::cfsetospeed(&tio, pEntry->speed);
        // The byte size is a field of several bits, so it has to be cleared before a new size is
        // or-ed in. With CRTSCTS off the driver leaves RTS to SetRts.
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        // CLOCAL ignores the modem status lines, CREAD turns the receiver on, and HUPCL drops the
        // modem lines at the last close.
        tio.c_cflag |= CLOCAL | CREAD | HUPCL;
        static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        // Out-of-range sizes go to the nearest valid one: 8 gives index 3 (CS8), and so does 9,
        // while 4 gives CS5.
        tio.c_cflag |= kSizes[std::clamp(nDataBits, 5, 8) - 5];
        if (nStopBits == 2)
            tio.c_cflag |= CSTOPB;
        if (nParity == 1 || nParity == 2) {
            tio.c_cflag |= PARENB | (nParity == 2 ? PARODD : 0);
            tio.c_iflag |= INPCK;
        }
        // Without this the XON and XOFF bytes of binary data would be taken as flow control.
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        // With both at zero, read returns at once with whatever is there; the time-out is left to
        // poll.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        // TCSANOW applies the settings at once, without waiting for queued output to leave.
        if (::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
            // A pseudo-terminal keeps no parity and refuses (EINVAL) settings it already has,
            // parity aside; the speed and byte size in place are what was asked.
            int nError = errno;
            termios now{};
            if (nError != EINVAL || !m_bPseudoTerminal || ::tcgetattr(m_fd, &now) != 0 ||
                (now.c_cflag & CSIZE) != (tio.c_cflag & CSIZE) || cfgetospeed(&now) != cfgetospeed(&tio))
                return Fail(nError, strError);
        }
        return true;
    }

    // Returns the number of bytes read, 0 when none came in time, or -1 on an error. It does not
    // wait for nMax bytes: the first ones to arrive end the call.
    int Read(uint8_t* pBytes, int nMax, int nTimeoutMsec) override {
        if (m_fd < 0) {
            m_strLastError = SystemErrorText(EBADF);
            return -1;
        }
        if (nMax <= 0)
            return 0;
        pollfd pfd{m_fd, POLLIN, 0};
        // poll takes a negative time-out as endless, so it is raised to 0, which only looks.
        int rc = ::poll(&pfd, 1, std::max(nTimeoutMsec, 0));
        if (rc < 0) {
            // A signal ends the wait early and counts as no data, so 0 can come back before the
            // time-out is over.
            if (errno == EINTR)
                return 0;
            m_strLastError = SystemErrorText(errno);
            return -1;
        }
        if (rc == 0)
            return 0;
        ssize_t n = ::read(m_fd, pBytes, size_t(nMax));
        if (n > 0)
            return int(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
        // Input ready but nothing read: the other end is gone (a pulled cable, a closed terminal).
        m_strLastError = SystemErrorText(n < 0 ? errno : EIO);
        return -1;
    }

    // Returns the number of bytes the driver took, which can be less than nCount when the line
    // gets stuck, or -1 on an error.
    int Write(const uint8_t* pBytes, int nCount) override {
        if (m_fd < 0) {
            m_strLastError = SystemErrorText(EBADF);
            return -1;
        }
        int nDone = 0;
        while (nDone < nCount) {
            ssize_t n = ::write(m_fd, pBytes + nDone, size_t(nCount - nDone));
            if (n > 0) {
                // The driver may take only a part: if 4 of 10 bytes went, the next round offers
                // the other 6 from pBytes + 4.
                nDone += int(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // EAGAIN means that the output queue is full and leads to the wait below. Any other
            // error gives -1, even when earlier bytes were taken.
            if (n < 0 && errno != EAGAIN) {
                m_strLastError = SystemErrorText(errno);
                return -1;
            }
            pollfd pfd{m_fd, POLLOUT, 0};
            if (::poll(&pfd, 1, kWriteWaitMsec) <= 0 || (pfd.revents & (POLLERR | POLLHUP))) {
                m_strLastError = SystemErrorText(EIO);
                // After a time-out or a hang-up, the caller learns how much was taken; -1 is kept
                // for the case that nothing was.
                return nDone > 0 ? nDone : -1;
            }
        }
        return nDone;
    }

    // Tells how many bytes wait to be read, without removing them.
    int QueuedInput() override {
        int n = 0;
        if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &n) != 0) {
            m_strLastError = SystemErrorText(m_fd < 0 ? EBADF : errno);
            return -1;
        }
        return n;
    }

    bool Purge() override {
        // TCIOFLUSH discards both directions: input not yet read and output not yet sent.
        if (m_fd < 0 || ::tcflush(m_fd, TCIOFLUSH) != 0) {
            m_strLastError = SystemErrorText(m_fd < 0 ? EBADF : errno);
            return false;
        }
        return true;
    }

    // On a pseudo-terminal this only records the state, which GetCts uses for its answer.
    bool SetRts(bool bOn) override {
        if (m_fd < 0) {
            m_strLastError = SystemErrorText(EBADF);
            return false;
        }
        if (!m_bPseudoTerminal) {
            int nBits = TIOCM_RTS;
            // These requests set or clear just the given bits, so DTR and the other lines keep
            // their state.
            if (::ioctl(m_fd, bOn ? TIOCMBIS : TIOCMBIC, &nBits) != 0) {
                m_strLastError = SystemErrorText(errno);
                return false;
            }
        }
        m_bRts = bOn;
        return true;
    }

    bool GetCts(bool& bOn) override {
        if (m_fd < 0) {
            m_strLastError = SystemErrorText(EBADF);
            return false;
        }
        if (m_bPseudoTerminal) {
            // Loaded once, so the null test and the call use the same pointer even if the seam is
            // exchanged meanwhile.
            PfnPseudoTerminalCts pfn = g_pfnPseudoTerminalCts.load();
            bOn = pfn ? pfn(m_strDevice, m_bRts) : m_bRts;
            return true;
        }
        int nLines = 0;
        if (::ioctl(m_fd, TIOCMGET, &nLines) != 0) {
            m_strLastError = SystemErrorText(errno);
            return false;
        }
        bOn = (nLines & TIOCM_CTS) != 0;
        return true;
    }

    // Reports what was added since the last call, or since Open for the first one: if the framing
    // counter went from 5 to 7, nFraming is 2. A closed port, or one without counters, gives a
    // default result.
    SerialErrorCounts TakeErrorCounts() override {
        SerialErrorCounts result;
        serial_icounter_struct counts{};
        if (m_fd >= 0 && ::ioctl(m_fd, TIOCGICOUNT, &counts) == 0) {
            result.nOverruns = counts.overrun - m_lastCounts.overrun;
            result.nBufferOverruns = counts.buf_overrun - m_lastCounts.buf_overrun;
            result.nFraming = counts.frame - m_lastCounts.frame;
            result.nParity = counts.parity - m_lastCounts.parity;
            result.nBreaks = counts.brk - m_lastCounts.brk;
            result.nCtsChanges = counts.cts - m_lastCounts.cts;
            result.nDsrChanges = counts.dsr - m_lastCounts.dsr;
            result.nRlsdChanges = counts.dcd - m_lastCounts.dcd;
            // Moving the baseline is what keeps an event from being reported twice.
            m_lastCounts = counts;
        }
        return result;
    }

    int GetDescriptor() const override { return m_fd; }
    std::string LastErrorText() const override { return m_strLastError; }

  private:
    bool Fail(int nError, std::string& strError) {
        m_strLastError = strError = SystemErrorText(nError);
        return false;
    }

    int m_fd = -1;
    std::string m_strDevice;
    bool m_bPseudoTerminal = false;
    bool m_bRts = false;
    serial_icounter_struct m_lastCounts{};
    std::string m_strLastError;
};

// A file that cannot be opened gives an empty text, just like an empty one. Trailing blanks and
// carriage returns are cut off.
std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string strLine;
    std::getline(in, strLine);
    while (!strLine.empty() && (strLine.back() == ' ' || strLine.back() == '\r'))
        strLine.pop_back();
    return strLine;
}

// The product name udev shows for a USB adapter: the "product" file of the nearest USB device
// above the tty's device.
std::string UsbProductName(const std::filesystem::path& device) {
    std::error_code ec;
    // The links are resolved first, because parent_path works on the text of a path: from the
    // unresolved one it would climb the class folder instead of the device tree.
    std::filesystem::path path = std::filesystem::canonical(device, ec);
    // Looks at the device itself and at most four levels above it. A path that cannot be resolved
    // sets ec, and the loop does not run.
    for (int i = 0; i < 5 && !ec && !path.empty() && path != path.root_path(); ++i) {
        if (std::filesystem::exists(path / "product", ec))
            return ReadFirstLine(path / "product");
        path = path.parent_path();
    }
    return std::string();
}
} // namespace

std::unique_ptr<ISerialPort> CreateSerialPort() {
    return std::make_unique<CTermiosSerialPort>();
}

// The tabs are part of the text: 5 (EIO) gives "Err", a tab, "5(0x5):", a tab and the system's
// message. Zero has no message and takes the unknown form.
std::string SystemErrorText(int nError) {
    char szText[512];
    const char* pszMessage = nError ? std::strerror(nError) : nullptr;
    if (pszMessage && *pszMessage)
        std::snprintf(szText, sizeof szText, "Err\t%d(0x%X):\t%s", nError, unsigned(nError), pszMessage);
    else
        std::snprintf(szText, sizeof szText, "Err\t%d(0x%X):\tUnknown\tmessage", nError, unsigned(nError));
    return szText;
}

// Returns the function that was set before, so the caller can put it back.
PfnPseudoTerminalCts SetPseudoTerminalCtsSeam(PfnPseudoTerminalCts pfn) {
    return g_pfnPseudoTerminalCts.exchange(pfn);
}

bool IsUsbTowerPortName(const std::string& strPort) {
    // Only the start is compared, so a name with a number after LEGOTOWER matches too.
    return strPort.rfind("\\\\.\\LEGOTOWER", 0) == 0;
}

namespace {
// "COMn" with n from 1: the number, else 0.
int ComPortNumber(const std::string& strPort) {
    if (strPort.size() < 4 || strPort.compare(0, 3, "COM") != 0)
        return 0;
    int n = 0;
    for (size_t i = 3; i < strPort.size(); ++i) {
        // The limit is tested before the multiplication, so n cannot go beyond 100,009 and never
        // overflows.
        if (strPort[i] < '0' || strPort[i] > '9' || n > 10000)
            return 0;
        n = n * 10 + (strPort[i] - '0');
    }
    return n;
}
} // namespace

// COM ports count from 1 and ttyS devices from 0, so COM1 becomes /dev/ttyS0. Other names, COM0
// among them, are returned unchanged.
std::string SerialDevicePath(const std::string& strPort) {
    int n = ComPortNumber(strPort);
    if (n >= 1)
        return "/dev/ttyS" + std::to_string(n - 1);
    return strPort;
}

bool IsSerialPortName(const std::string& strPort) {
    // Besides COM names, any absolute path counts; whether the device exists is not checked.
    return ComPortNumber(strPort) >= 1 || strPort.rfind("/", 0) == 0;
}

// Gathers ports from three sources in turn: the tty class in sysfs, udev's by-id links and the
// bare device nodes. The first source to name a device decides its entry and its place in the
// list. A folder that is missing contributes nothing, since errors go to ec instead of being
// thrown.
std::vector<SerialDeviceInfo> ListSerialDevices(const std::string& strDevRoot,
                                                const std::string& strSysRoot) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::map<std::string, SerialDeviceInfo> found; // by device name (ttyUSB0)
    std::vector<std::string> order;
    auto add = [&](const std::string& strName, SerialDeviceInfo info) {
        // A device already listed keeps its entry; a later source can only fill in an empty
        // friendly name.
        if (found.count(strName)) {
            if (found[strName].strFriendlyName.empty())
                found[strName].strFriendlyName = info.strFriendlyName;
            return;
        }
        order.push_back(strName);
        found[strName] = std::move(info);
    };

    fs::path sysTty = fs::path(strSysRoot) / "class" / "tty";
    std::vector<std::string> names;
    for (auto it = fs::directory_iterator(sysTty, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is arbitrary, so the names are sorted for a steady list. The order is by
    // text: ttyUSB10 comes before ttyUSB2.
    std::sort(names.begin(), names.end());
    for (const std::string& strName : names) {
        fs::path entry = sysTty / strName;
        // Terminals with no driver behind them, such as virtual consoles, are not serial ports.
        if (!fs::exists(entry / "device" / "driver", ec))
            continue;
        // The link points to the driver's folder, whose last part is the driver's name.
        std::string strDriver = fs::read_symlink(entry / "device" / "driver", ec).filename().string();
        // The 8250 driver lists every possible port; a port type of 0 is one without hardware.
        if (strDriver == "serial8250" && ReadFirstLine(entry / "type") == "0")
            continue;
        SerialDeviceInfo info;
        info.strPath = strDevRoot + "/" + strName;
        info.strDescription = UsbProductName(entry / "device");
        // Without a USB product name, the driver's name has to describe the port.
        if (info.strDescription.empty())
            info.strDescription = strDriver == "serial8250" ? "Communications Port" : strDriver;
        info.bBluetooth = strName.rfind("rfcomm", 0) == 0;
        if (info.bBluetooth)
            info.strDescription = "Bluetooth Serial Port";
        info.strFriendlyName = info.strDescription + " (" + strName + ")";
        add(strName, info);
    }

    fs::path byId = fs::path(strDevRoot) / "serial" / "by-id";
    std::vector<fs::path> links;
    for (auto it = fs::directory_iterator(byId, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        links.push_back(it->path());
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links) {
        // The last part of the link's target is the device name, such as ttyUSB0, the same key the
        // sysfs pass uses, so add recognizes duplicates.
        std::string strTarget = fs::read_symlink(link, ec).filename().string();
        if (ec || strTarget.empty())
            continue;
        SerialDeviceInfo info;
        info.strPath = strDevRoot + "/" + strTarget;
        info.strDescription = link.filename().string();
        info.strFriendlyName = info.strDescription + " (" + strTarget + ")";
        add(strTarget, info);
    }

    // Bluetooth ports, then USB serial adapters and modems by their nodes alone: where the device
    // tree is not visible (a container) they are still offered. ttyS nodes exist without hardware.
    std::vector<std::string> rfcomm, usb;
    for (auto it = fs::directory_iterator(strDevRoot, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string strName = it->path().filename().string();
        if (strName.rfind("rfcomm", 0) == 0)
            rfcomm.push_back(strName);
        else if (strName.rfind("ttyUSB", 0) == 0 || strName.rfind("ttyACM", 0) == 0)
            usb.push_back(strName);
    }
    std::sort(rfcomm.begin(), rfcomm.end());
    std::sort(usb.begin(), usb.end());
    // Bluetooth nodes go first, so new ones are listed ahead of USB nodes found in this pass.
    for (const std::string& strName : rfcomm) {
        SerialDeviceInfo info;
        info.strPath = strDevRoot + "/" + strName;
        info.strDescription = "Bluetooth Serial Port";
        info.strFriendlyName = info.strDescription + " (" + strName + ")";
        info.bBluetooth = true;
        add(strName, info);
    }
    for (const std::string& strName : usb) {
        SerialDeviceInfo info;
        info.strPath = strDevRoot + "/" + strName;
        info.strDescription = strName.rfind("ttyACM", 0) == 0 ? "USB Modem" : "USB Serial Port";
        info.strFriendlyName = info.strDescription + " (" + strName + ")";
        add(strName, info);
    }

    // The map is sorted by name, so order is what carries the sequence of discovery into the
    // result.
    std::vector<SerialDeviceInfo> result;
    for (const std::string& strName : order)
        result.push_back(found[strName]);
    return result;
}

} // namespace platform
