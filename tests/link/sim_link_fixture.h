// A tower link open on the simulated RCX over a real pseudo-terminal: the serial tower, or the
// USB tower with the fake tower device relaying to the same robot. Link and robot run on a
// virtual clock: a time-out costs no real time.
#pragma once
#include "core/link_services.h"
#include "fake_usb_tower.h"
#include "link/serial_link.h"
#include "link/usb_tower_link.h"
#include "link_fixture.h"
#include "sim/rcx_sim.h"
#include "sim/virtual_link_world.h"

#include <memory>

class SimLinkTest : public LinkTest {
  protected:
    virtual bool UsbTower() const { return false; }
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_FALSE(robot.GetPortPath().empty());
        theSettings.RCXCommPort = robot.GetPortPath();
        pWorld = std::make_unique<sim::CVirtualLinkWorld>([this] { return PcLine(); });
        if (UsbTower()) {
            CFakeUsbTower::s_pClock = &pWorld->clock;
            theSettings.RCXCommPort = "\\\\.\\LEGOTOWER1";
            theSettings.USBWriteTimeout = 1000;
            CFakeUsbTower::s_strRelayPath = robot.GetPortPath();
            pPreviousOpener = platform::SetUsbTowerOpener(CFakeUsbTower::OpenForLink);
            pPreviousFactory = SetUsbTowerLinkFactory(CreateUsbTowerLinkObject);
        }
        SetActiveLinkWindow(&window);
        pLink.reset(static_cast<CCommLinkMessaging*>(CreateTowerLinkForPort()));
        ASSERT_TRUE(pLink);
        pWorld->Adopt(robot); // before the first byte, so that the robot counts with the link
        pLink->Configure(0, 2, 38, 3, 0);
        std::string strError;
        ASSERT_TRUE(pLink->Open(strError)) << strError;
        ASSERT_TRUE(pLink->SetupPort(0, 2, strError, true, true)) << strError;
        ASSERT_TRUE(robot.WaitForBytes(6, 1000)) << "the warm-up reached the robot";
        robot.ClearHistory();
        ClearLog();
    }
    void TearDown() override {
        pLink.reset();
        CFakeUsbTower::s_pClock = nullptr;
        pWorld.reset();
        if (UsbTower()) {
            platform::SetUsbTowerOpener(pPreviousOpener);
            SetUsbTowerLinkFactory(pPreviousFactory);
        }
        SetActiveLinkWindow(nullptr);
        LinkTest::TearDown();
    }
    // One exchange as a robot window makes it: under "Messaging", with the complement options.
    bool Exchange(const std::vector<uint8_t>& msg, int nReplyLength, int nAttempts = 1) {
        platform::CNamedLockGuard lock(g_commLinkLock);
        return pLink->SendMessageAndGetReply(msg.data(), int(msg.size()), nReplyLength, nAttempts,
                                             pLink->bComplementSend, pLink->bComplementReply);
    }
    std::vector<uint8_t> Reply() const {
        return std::vector<uint8_t>(pLink->strLinkReply.begin(), pLink->strLinkReply.end());
    }

    // The link's side of the robot's line: the USB tower takes its bytes off the line itself.
    sim::CSimulatedRcx::PcLine PcLine() const {
        sim::CSimulatedRcx::PcLine line = sim::CVirtualLinkWorld::CurrentLinkLine();
        if (UsbTower())
            line.nTaken = CFakeUsbTower::s_pOpen ? CFakeUsbTower::s_pOpen->Taken() : 0;
        return line;
    }

    // The settings text of the message log line: the USB tower's has a tab.
    std::string ComplementText() const { return UsbTower() ? "Complement\tON" : "Complement ON"; }

    platform::PfnOpenUsbTower pPreviousOpener = nullptr;
    PfnCreateUsbTowerLink pPreviousFactory = nullptr;
    sim::CSimulatedRcx robot;
    CRecordingLinkWindow window;
    std::unique_ptr<sim::CVirtualLinkWorld> pWorld;
    std::unique_ptr<CCommLinkMessaging> pLink;
};

// The exchanges every tower carries alike: run once over each.
class AnyTowerLinkTest : public SimLinkTest, public ::testing::WithParamInterface<bool> {
  protected:
    bool UsbTower() const override { return GetParam(); }
};
