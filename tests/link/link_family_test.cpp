/*
 * Checks which link the tower factory makes for a platform and port, which baud rates and parities
 * a tower accepts, what a new link holds, and what it tells the log, the robot window and the
 * user. The tests run on the LinkTest fixture, which resets settings, log and link layer around
 * each one, so they change theSettings freely. Much of the behaviour is steered through
 * process-wide state, so a test sets that state before the call that reads it. A test that
 * registers its own factory or window takes it out again at its end.
 */
#include "core/elapsed_time.h"
#include "link/com_port_list.h"
#include "link/link_statistics.h"
#include "link/serial_link.h"
#include "link_fixture.h"

#include <memory>

namespace {

// A serial port link that is no tower.
class CPlainSerialLink : public CCommLinkSerial {
  public:
    bool IsBaudIndexSupported(int nIndex) override { return nIndex >= 0 && nIndex <= 8; }
};

// A USB tower link reduced to its answers. Port setup and raw writes come from CRingFedLink, so no
// device is opened.
class CFakeUsbTower : public CRingFedLink {
  public:
    bool IsUsbTower() override { return true; }
    bool IsTowerLink() override { return true; }
    bool IsBaudIndexSupported(int nIndex) override { return nIndex == 0 || nIndex == 1; }
};

// A plain function, so that it can be handed over as a factory pointer. The caller owns the new
// link; the test below puts it in a unique_ptr.
CCommLinkHandler* MakeFakeUsbTower() {
    return new CFakeUsbTower();
}

using LinkFamilyTest = LinkTest;

TEST_F(LinkFamilyTest, TowerFactoryByPlatformAndPort) {
    // The factory is process-wide, so the previous one is kept and put back after the loop. The
    // loop uses EXPECT, which carries on after a failed row, so the restore is still reached.
    PfnCreateUsbTowerLink pfnPrevious = SetUsbTowerLinkFactory(MakeFakeUsbTower);
    struct Row {
        int nPlatform;
        const char* pszPort;
        const char* pszKind; // "serial", "usb" or "none"
    } rows[] = {
        {PLATFORM_RCX, "COM4", "serial"},
        {PLATFORM_RCX, "/dev/ttyUSB0", "serial"},
        {PLATFORM_RCX, "/dev/pts/3", "serial"},
        {PLATFORM_RCX, "\\\\.\\LEGOTOWER2", "usb"},
        {PLATFORM_RCX, "", "usb"}, // an empty setting is the first USB tower
        {PLATFORM_RCX, "LPT1", "none"},
        {PLATFORM_NXT, "COM4", "none"},
        {PLATFORM_TETRIX, "/dev/ttyS0", "none"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszPort);
        theSettings.PlatformType = row.nPlatform;
        theSettings.RCXCommPort = row.pszPort;
        // Cleared for each row, so the comparison with pLink below can hold only if this row's
        // creation set the pointer.
        g_pCurrentLink = nullptr;
        std::unique_ptr<CCommLinkHandler> pLink(CreateTowerLinkForPort());
        // The null test must come first. A kind that fits none of the questions becomes "?", which
        // no row expects, so it fails the row.
        std::string strKind = !pLink                  ? "none"
                              : pLink->IsUsbTower()   ? "usb"
                              : pLink->IsSerialPort() ? "serial"
                                                      : "?";
        EXPECT_EQ(row.pszKind, strKind);
        if (pLink) {
            EXPECT_EQ(pLink.get(), g_pCurrentLink);
            EXPECT_TRUE(pLink->IsIrTower() || pLink->IsUsbTower());
        }
    }
    EXPECT_EQ(nullptr, g_pCurrentLink) << "a deleted link is no longer the current one";
    SetUsbTowerLinkFactory(pfnPrevious);
}

TEST_F(LinkFamilyTest, BaudAndParitySelection) {
    CCommLinkSerialTower tower;
    struct BaudRow {
        int nOffered, nAccepted;
    } bauds[] = {{0, 0}, {1, 1}, {3, 0}, {6, 0}, {8, 0}};
    for (const BaudRow& row : bauds) {
        // The functions under test change their argument in place, so they get a copy. Index 1
        // stays 1, while an unsupported one such as 3 falls back to 0.
        int nIndex = row.nOffered;
        SelectSupportedBaudIndex(&tower, nIndex);
        EXPECT_EQ(row.nAccepted, nIndex) << row.nOffered;
    }
    struct ParityRow {
        int nPlatform, nOffered, nAccepted;
    } parities[] = {{PLATFORM_RCX, 0, 2}, {PLATFORM_RCX, 1, 2}, {PLATFORM_RCX, 2, 2},
                    {PLATFORM_NXT, 2, 0}, {PLATFORM_NXT, 1, 0}, {PLATFORM_NXT, 0, 0}};
    for (const ParityRow& row : parities) {
        // The parity call has no platform argument; the setting decides. RCX gives 2 and NXT gives
        // 0, whatever was offered.
        theSettings.PlatformType = row.nPlatform;
        int nParity = row.nOffered;
        SelectSupportedParity(&tower, nParity);
        EXPECT_EQ(row.nAccepted, nParity) << row.nPlatform << " " << row.nOffered;
    }
}

TEST_F(LinkFamilyTest, FreshLinkState) {
    CCommLinkSerialTower tower;
    // Index 9 stands for no speed yet; the settings text calls it BAD BAUD. Byte times still work
    // before Configure, because they fall back to those of index 0.
    EXPECT_EQ(9, tower.nBaudIndex);
    EXPECT_EQ(45, tower.GetLinkDelay());
    EXPECT_EQ(70, tower.nReceiveTimeout);
    EXPECT_EQ("/dev/null-tower", tower.strPortName);
    EXPECT_EQ(ByteTimeTicksAt(0, GetCounterFrequency()), tower.ByteTimeTicks())
        << "unconfigured times as 2400";
    tower.UseShortLinkDelay();
    EXPECT_EQ(5, tower.GetLinkDelay());
    theSettings.InterCharTimeout = 15;
    tower.Configure(1, 2, 76, 3, 0);
    EXPECT_EQ(1, tower.nBaudIndex);
    EXPECT_EQ(15, tower.nInterCharTimeoutSetting);
    int nFirst = 0, nSecond = 0;
    tower.GetSizeLimits(nFirst, nSecond);
    EXPECT_EQ(23, nFirst);
    EXPECT_EQ(30, nSecond);
    // Filled with 9 so that a 0 afterwards must have been written by GetCounters.
    int anCounts[5] = {9, 9, 9, 9, 9};
    EXPECT_TRUE(tower.GetCounters(anCounts));
    EXPECT_EQ(0, anCounts[3]);
}

TEST_F(LinkFamilyTest, SettingsText) {
    CCommLinkSerialTower tower;
    struct Row {
        int nBaud, nCarrier;
        bool bComplement;
        const char* pszText;
    } rows[] = {
        {0, 38, true, "Complement ON 2.4K"},
        {1, 38, false, "Complement OFF 4,8K"},
        {0, 76, true, "Complement ON 2.4K 76Khz"},
        {9, 38, true, "Complement ON BAD BAUD"},
    };
    // The text is built from the link's current fields and the complement argument. A carrier of
    // 38 is left out, while 76 adds a suffix.
    for (const Row& row : rows) {
        tower.nBaudIndex = row.nBaud;
        tower.nCarrierFrequency = row.nCarrier;
        std::string strText;
        tower.GetSettingsText(row.bComplement, strText);
        EXPECT_EQ(row.pszText, strText);
    }
    CRingFedLink plain;
    // Starts non-empty to show that a link without settings text clears the string instead of
    // leaving it alone.
    std::string strText = "x";
    plain.GetSettingsText(true, strText);
    EXPECT_EQ("", strText);
}

TEST_F(LinkFamilyTest, ComplementModeOnlyAnnouncedOnTowers) {
    CRecordingLinkWindow window;
    SetActiveLinkWindow(&window);
    {
        CPlainSerialLink serial;
        serial.SetComplementMode(false, false);
        EXPECT_FALSE(serial.bComplementSend);
        EXPECT_FALSE(serial.bComplementReply);
        // One call switches both directions together. A plain serial link takes the change but
        // posts nothing to the window and logs nothing.
        serial.SetComplementMode(true, false);
        EXPECT_TRUE(serial.bComplementSend && serial.bComplementReply);
        EXPECT_TRUE(window.settingsPosts.empty());
        EXPECT_FALSE(LogHas("complement state"));
    }
    CCommLinkSerialTower tower;
    tower.nBaudIndex = 1;
    tower.SetComplementMode(true, false); // unchanged: posted, not logged
    EXPECT_FALSE(LogHas("Msg byte complement state"));
    tower.SetComplementMode(false, false);
    EXPECT_TRUE(LogHas("Msg byte complement state turned 'OFF'"));
    // Both calls posted, the unchanged one too. The second post carries baud index 1 and the new
    // reply state, false.
    ASSERT_EQ(2u, window.settingsPosts.size());
    EXPECT_EQ(std::make_pair(1, false), window.settingsPosts[1]);
    EXPECT_EQ(2u, window.descriptions.size());
    tower.AnnounceLinkSettings();
    EXPECT_TRUE(LogHas("Baud rate set to 4,8K. Parity to 'None'. Frequency to '38'"));
    // The window is a local object registered by address, so it is unregistered before it goes out
    // of scope.
    SetActiveLinkWindow(nullptr);
}

TEST_F(LinkFamilyTest, FirmwareNoticeWaitsForTheWindowAndIsShownOnce) {
    platform::CScriptedModalHook hook;
    // Must be set before the tower is built, since building it is what makes the notice pending.
    // The fixture sets it to 0, which keeps the notice out of other tests.
    theSettings.FirstCommunication = 1;
    platform::ModalAnswer ticked;
    ticked.nResult = IDOK;
    ticked.bChecked = true;
    hook.Push(ticked);
    {
        CCommLinkSerialTower first;
        EXPECT_TRUE(IsFirmwareNoticePending());
        EXPECT_TRUE(hook.Requests().empty()) << "a new link never shows a box itself";
    }
    // The first tower is already destroyed here, so the pending notice does not depend on the link
    // that raised it.
    ShowPendingFirmwareNotice();
    ASSERT_EQ(1u, hook.Requests().size());
    EXPECT_EQ(0u, hook.Requests()[0].strText.find("VELTRA uses a special firmware version"));
    EXPECT_EQ(798, theSettings.LastInstalledFirmwareVersion);
    EXPECT_EQ(0, theSettings.FirstCommunication);
    // Set again so that the flag cleared by the first notice cannot be what holds back the second
    // one.
    theSettings.FirstCommunication = 1;
    CCommLinkSerialTower second;
    ShowPendingFirmwareNotice();
    EXPECT_EQ(1u, hook.Requests().size()) << "at most once per run";
}

} // namespace
