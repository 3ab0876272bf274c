/*
 * Drives the serial port layer without hardware. A pseudo-terminal stands in for the cable, so
 * bytes written at one end are read at the other, and temporary folders stand in for /dev and /sys
 * when ports are listed. The remaining tests are tables: port names to device paths, friendly
 * names to port and display text, and line counts to error and event texts. The folder tests pass
 * their own roots to EnumerateComPorts, so the machine's real ports do not affect the result.
 */
#include "link/com_port_list.h"
#include "link/serial_link.h"
#include "link_fixture.h"
#include "platform/serial_port.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A pseudo-terminal: the master end plays the far side of the cable.
class CPseudoTerminal {
  public:
    // The slave can be opened only after grantpt and unlockpt, so its path is fetched last. If any
    // step fails the path stays empty, which is what the test asserts on before going further.
    CPseudoTerminal() {
        m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_nMaster >= 0 && ::grantpt(m_nMaster) == 0 && ::unlockpt(m_nMaster) == 0)
            m_strSlave = ::ptsname(m_nMaster);
    }
    ~CPseudoTerminal() {
        if (m_nMaster >= 0)
            ::close(m_nMaster);
    }
    int Master() const { return m_nMaster; }
    const std::string& SlavePath() const { return m_strSlave; }

  private:
    // Stays negative when posix_openpt fails, and the destructor then has nothing to close.
    int m_nMaster = -1;
    std::string m_strSlave;
};

// Collects bytes from the master until nWanted have come or 100 reads are used up. Each read
// without data sleeps 2 ms, so silence ends after about 200 ms with whatever was gathered. The
// master must be non-blocking, or the first read without data would hang the test.
std::string ReadMaster(int nMaster, size_t nWanted) {
    std::string strBytes;
    for (int i = 0; i < 100 && strBytes.size() < nWanted; ++i) {
        char buffer[64];
        ssize_t n = ::read(nMaster, buffer, sizeof buffer);
        if (n > 0)
            strBytes.append(buffer, size_t(n));
        else
            ::usleep(2000);
    }
    return strBytes;
}

using SerialPortTest = LinkTest;

TEST_F(SerialPortTest, BytesBothWaysOverAPseudoTerminal) {
    CPseudoTerminal pty;
    ASSERT_FALSE(pty.SlavePath().empty());
    ::fcntl(pty.Master(), F_SETFL, O_NONBLOCK);
    std::unique_ptr<platform::ISerialPort> pPort = platform::CreateSerialPort();
    std::string strError;
    ASSERT_TRUE(pPort->Open(pty.SlavePath(), strError)) << strError;
    ASSERT_TRUE(pPort->Setup(2400, 2, 8, 1, strError)) << strError;
    uint8_t buffer[16];
    EXPECT_EQ(0, pPort->Read(buffer, 16, 20)) << "nothing comes within the time-out";
    const uint8_t out[] = {0x55, 0xFF, 0x00, 0x10, 0xEF};
    ASSERT_EQ(5, pPort->Write(out, 5));
    // The length 5 is given explicitly because the third byte is zero and would otherwise end the
    // string after two bytes.
    EXPECT_EQ(std::string("\x55\xFF\x00\x10\xEF", 5), ReadMaster(pty.Master(), 5));
    ASSERT_EQ(3, ::write(pty.Master(), "\xEF\x10\xEF", 3));
    // All three bytes must come from a single call, although the buffer has room for 16.
    int n = pPort->Read(buffer, 16, 500);
    ASSERT_EQ(3, n);
    EXPECT_EQ(0xEF, buffer[0]);
    // No modem lines on a pseudo-terminal: CTS follows RTS.
    bool bCts = true;
    ASSERT_TRUE(pPort->SetRts(false));
    // bCts starts out true, so a GetCts that reported success without storing a value would fail
    // the check below.
    ASSERT_TRUE(pPort->GetCts(bCts));
    EXPECT_FALSE(bCts);
    ASSERT_TRUE(pPort->SetRts(true));
    ASSERT_TRUE(pPort->GetCts(bCts));
    EXPECT_TRUE(bCts);
    // Neither rate has a standard termios speed constant. Setup must refuse them and name the rate
    // in its message, not quietly run at another speed.
    for (int nBaud : {128000, 250000}) {
        EXPECT_FALSE(pPort->Setup(nBaud, 0, 8, 1, strError));
        EXPECT_EQ("The serial port cannot run at " + std::to_string(nBaud) + " baud", strError);
    }
}

TEST_F(SerialPortTest, MissingDeviceIsReportedWithTheSystemText) {
    theSettings.RCXCommPort = "/dev/veltra-no-such-tower";
    CCommLinkSerialTower tower;
    std::string strError;
    EXPECT_FALSE(tower.Open(strError));
    // The error number is errno 2, ENOENT, written in decimal and in hex and followed by the
    // system's own text for it.
    EXPECT_EQ(
        "Failure opening '/dev/veltra-no-such-tower' serial file:\nErr\t2(0x2):\tNo such file or directory",
        strError);
    EXPECT_FALSE(tower.IsOpen());
}

TEST_F(SerialPortTest, PortNames) {
    // COM ports count from 1 and ttyS nodes from 0, so COM12 becomes /dev/ttyS11. Names that match
    // no COM pattern come back unchanged, and a bare COM without a number is neither a serial nor
    // a USB tower name.
    struct Row {
        const char* pszPort;
        const char* pszDevice;
        bool bSerial, bUsb;
    } rows[] = {
        {"COM1", "/dev/ttyS0", true, false},
        {"COM12", "/dev/ttyS11", true, false},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", true, false},
        {"\\\\.\\LEGOTOWER1", "\\\\.\\LEGOTOWER1", false, true},
        {"COM", "COM", false, false},
        {"LPT1", "LPT1", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.pszDevice, platform::SerialDevicePath(row.pszPort));
        EXPECT_EQ(row.bSerial, platform::IsSerialPortName(row.pszPort)) << row.pszPort;
        EXPECT_EQ(row.bUsb, platform::IsUsbTowerPortName(row.pszPort)) << row.pszPort;
    }
}

TEST_F(SerialPortTest, FriendlyNames) {
    // A port name is taken from the parentheses only when they end the text and something stands
    // before them. "X (COM3) extra" and "(COM3)" therefore leave both strings as they were. A
    // ttyUSB0 found this way gains the /dev/ prefix, while COM5 is kept as it is.
    struct Row {
        const char* pszPort;
        const char* pszFriendly;
        const char* pszPortAfter;
        const char* pszDisplayAfter;
    } rows[] = {
        {"path", "Communications Port (COM1)", "COM1", "COM1 (Communications Port)"},
        {"path", "USB Serial Port (COM5)", "COM5", "COM5 (USB Serial Port)"},
        {"path", "FTDI USB Serial (ttyUSB0)", "/dev/ttyUSB0", "ttyUSB0 (FTDI USB Serial)"},
        {"path", "Plain Port", "path", "Plain Port"},
        {"path", "X (COM3) extra", "path", "X (COM3) extra"},
        {"path", "(COM3)", "path", "(COM3)"},
    };
    for (const Row& row : rows) {
        std::string strPort = row.pszPort, strDisplay = row.pszFriendly;
        // Both strings are input and output: the port is replaced by the name found, and the
        // display text is turned round to put that name first.
        SplitComFriendlyName(strPort, strDisplay);
        EXPECT_EQ(row.pszPortAfter, strPort) << row.pszFriendly;
        EXPECT_EQ(row.pszDisplayAfter, strDisplay);
    }
    // Outer blanks are trimmed, and a group in parentheses goes only if it is at the end with text
    // before it, so "(x)" does not become empty.
    struct StripRow {
        const char* pszIn;
        const char* pszOut;
    } strips[] = {{"USB Serial Port (COM5)", "USB Serial Port"},
                  {" Plain ", "Plain"},
                  {"(x)", "(x)"},
                  {"A (b) c", "A (b) c"}};
    for (const StripRow& row : strips) {
        std::string strText = row.pszIn;
        StripTrailingParenthesis(strText);
        EXPECT_EQ(row.pszOut, strText);
    }
    const char* const texts[] = {"2.4K", "4,8K", "9.6K", "19.2K", "38.4K", "57.6K", "115.2K", "128K", "250K"};
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(texts[i], BaudRateText(i));
    // The valid indexes are 0 to 8; one step past either end must give the fallback text instead
    // of reading outside the table.
    EXPECT_STREQ("BAD BAUD", BaudRateText(9));
    EXPECT_STREQ("BAD BAUD", BaudRateText(-1));
}

// A machine of test folders: /sys/class/tty entries with drivers and /dev nodes.
TEST_F(SerialPortTest, PortListFromTheDeviceTree) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("veltra-ports-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would make create_symlink throw,
    // because the links would already exist.
    fs::remove_all(root);
    fs::path dev = root / "dev", sys = root / "sys";
    fs::create_directories(dev);
    // Builds one port the way sysfs lays it out: a class entry whose device link leads to the
    // device folder, which in turn links to its driver. An empty product or a null type leaves
    // that file out.
    auto addTty = [&](const std::string& strName, const std::string& strDriver, const std::string& strProduct,
                      const char* pszType) {
        fs::path device = sys / "devices" / strName / "port";
        fs::create_directories(device);
        fs::create_directories(sys / "bus" / strDriver);
        fs::create_symlink(sys / "bus" / strDriver, device / "driver");
        // The product text belongs one level above the port folder, as a USB device's attributes
        // sit above those of its interface.
        if (!strProduct.empty())
            std::ofstream(sys / "devices" / strName / "product") << strProduct << "\n";
        fs::path entry = sys / "class" / "tty" / strName;
        fs::create_directories(entry);
        fs::create_symlink(device, entry / "device");
        if (pszType)
            std::ofstream(entry / "type") << pszType << "\n";
    };
    addTty("ttyS0", "serial8250", "", "4");
    addTty("ttyS1", "serial8250", "", "0"); // no hardware behind it
    addTty("ttyUSB0", "ftdi_sio", "FT232R USB UART", nullptr);
    fs::create_directories(sys / "class" / "tty" / "tty0"); // a console: no driver
    std::ofstream(dev / "rfcomm0") << "";
    CComPortList list;
    EnumerateComPorts(list, true, dev.string(), sys.string());
    // Of the four class entries ttyS1 and tty0 drop out; rfcomm0 has only a device node, yet is
    // added after the other two.
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(dev.string() + "/ttyS0", list.records[0].strPortName);
    EXPECT_EQ("ttyS0 (Communications Port)", list.records[0].strDisplayName);
    EXPECT_EQ("ttyUSB0 (FT232R USB UART)", list.records[1].strDisplayName);
    EXPECT_EQ("FT232R USB UART", list.records[1].strDescription);
    EXPECT_EQ("rfcomm0 (Bluetooth Serial Port)", list.records[2].strDisplayName);
    // With the open test, nodes that are no terminals go; the Bluetooth port is not opened.
    EnumerateComPorts(list, false, dev.string(), sys.string());
    // Neither ttyS0 nor ttyUSB0 has a node in the test's dev folder, so they cannot be opened. The
    // same list object falls from 3 records to 1, which shows that each call starts it afresh.
    ASSERT_EQ(1, list.GetCount());
    EXPECT_EQ(dev.string() + "/rfcomm0", list.records[0].strPortName);
    fs::remove_all(root);
}

// Serial adapters and modems whose device tree says nothing of them (a container, a driver that
// names no product) are still offered by their device nodes, each port once.
TEST_F(SerialPortTest, PortListOffersUsbAndModemNodesWithoutTheirDeviceTree) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("veltra-nodes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::path dev = root / "dev";
    fs::create_directories(dev / "serial" / "by-id");
    for (const char* pszNode : {"ttyUSB1", "ttyACM0", "ttyUSB0", "rfcomm2", "tty5", "ttyS3"})
        std::ofstream(dev / pszNode) << "";
    // The relative target is resolved from the by-id folder, so it leads to dev/ttyACM0. That port
    // can now be reached by two paths and must still be listed once, under its node name.
    fs::create_symlink("../../ttyACM0", dev / "serial" / "by-id" / "usb-Arduino_Uno-if00");
    CComPortList list;
    // The nosys folder is never created, so the device nodes are all there is to go by.
    EnumerateComPorts(list, true, dev.string(), (root / "nosys").string());
    std::vector<std::string> ports;
    // Cutting off the dev folder, whose name holds the process id, leaves names that are the same
    // in every run.
    for (const CComPortRecord& record : list.records)
        ports.push_back(record.strPortName.substr(dev.string().size()));
    // ttyS3 is not offered: every machine has those nodes, hardware or not.
    EXPECT_EQ((std::vector<std::string>{"/ttyACM0", "/rfcomm2", "/ttyUSB0", "/ttyUSB1"}), ports);
    fs::remove_all(root);
}

} // namespace

// What the line reports comes out as its texts: the first receive error in the line's order, and
// every event that happened.
TEST(SerialLineTexts, ErrorsInTheirOrderAndEveryEvent) {
    // Counts not named in a row are zero. The rows fix the order of precedence: break before
    // framing, framing before parity, and character overrun before input buffer overflow. However
    // many errors are counted, the event text has one line status entry, followed by the signal
    // changes.
    struct Case {
        platform::SerialErrorCounts counts;
        const char* pszError;
        const char* pszEvents;
    } const cases[] = {
        {{}, "", ""},
        {{.nFraming = 2, .nBreaks = 1}, "Break condition detected. ", "Line status error occurred. "},
        {{.nFraming = 1, .nParity = 1}, "Framing error. ", "Line status error occurred. "},
        {{.nOverruns = 1, .nBufferOverruns = 1},
         "Character-buffer overrun. ",
         "Line status error occurred. "},
        {{.nBufferOverruns = 3}, "Input buffer overflow. ", "Line status error occurred. "},
        {{.nParity = 1}, "Receive parity error. ", "Line status error occurred. "},
        {{.nCtsChanges = 1}, "", "CTS changed state. "},
        {{.nParity = 1, .nDsrChanges = 2, .nRlsdChanges = 1},
         "Receive parity error. ",
         "Line status error occurred. DSR changed state. RLSD changed state. "},
    };
    for (const Case& c : cases) {
        // Each check prints the other expected text on failure, which helps to tell the rows
        // apart.
        EXPECT_EQ(c.pszError, SerialLineErrorText(c.counts)) << c.pszEvents;
        EXPECT_EQ(c.pszEvents, SerialLineEventText(c.counts)) << c.pszError;
    }
}
