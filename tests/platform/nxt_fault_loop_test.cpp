// One NXT file write and one firmware download with the Nth pipe transfer failing, for every N
// until a run meets no fault: each run ends in success or a clean failure text, success means
// the brick holds exactly what was sent, and the transport works again once the fault is gone.
#include "nxt_test_support.h"
#include "platform/nxt/samba.h"
#include "sim/nxt_faulty_peer.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace platform::nxt;
using nxt_test::NxtFixture;

namespace {

class NxtFaultLoopTest : public NxtFixture {};

TEST_F(NxtFaultLoopTest, FileWriteWithEveryTransferFailingInTurn) {
    const sim::ENxtFault kKinds[] = {sim::ENxtFault::FailTransfer, sim::ENxtFault::DropReply,
                                     sim::ENxtFault::CorruptReply, sim::ENxtFault::StopAnswering,
                                     sim::ENxtFault::PullCable};
    const std::vector<uint8_t> oldData = Counting(40, 1), newData = Counting(500, 3);
    for (sim::ENxtFault eKind : kKinds) {
        int nSucceeded = 0, nFailed = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE("fault " + std::to_string(int(eKind)) + " at transfer " + std::to_string(n));
            brick->Revive();
            brick->files.clear();
            brick->AddFile("prog.rxe", oldData);
            OpenUsb();
            brick->InjectFault(eKind, n);
            bool bOk = transport->writeFile("prog.rxe", newData.data(), int(newData.size()), true);
            bool bInjected = brick->faults.bTriggered;
            if (bOk) {
                ++nSucceeded;
                EXPECT_TRUE(brick->HasWholeFile("prog.rxe", newData)) << "reported written, but it is not";
            } else {
                ++nFailed;
                EXPECT_FALSE(transport->lastErrorText().empty());
                auto it = brick->files.find("prog.rxe");
                if (it != brick->files.end() && it->second.bComplete) {
                    EXPECT_TRUE(it->second.data == newData || it->second.data == oldData)
                        << "a whole file holds old or new bytes, never a mix";
                }
            }
            // With the fault gone the same write goes through.
            brick->Revive();
            OpenUsb();
            ASSERT_TRUE(transport->writeFile("prog.rxe", newData.data(), int(newData.size()), true))
                << transport->lastErrorText();
            EXPECT_TRUE(brick->HasWholeFile("prog.rxe", newData));
            if (!bInjected) {
                EXPECT_TRUE(bOk) << "a run without a fault succeeds";
                break;
            }
        }
        EXPECT_GT(nFailed, 0);
        EXPECT_GT(nSucceeded, 0);
    }
}

// Over two thousand runs, each a whole download: the transfers to fail are dealt out to shards that
// run side by side, shard k taking every kFirmwareShards-th one from k + 1. Each shard goes on until
// its next transfer is past the last one a download makes.
constexpr int kFirmwareShards = 8;
class NxtFirmwareFaultLoopTest : public NxtFixture, public ::testing::WithParamInterface<int> {};

TEST_P(NxtFirmwareFaultLoopTest, FirmwareDownloadWithEveryTransferFailingInTurn) {
    std::vector<uint8_t> image(kFlashSize, 0xFF);
    for (size_t i = 0; i < 150000; ++i)
        image[i] = uint8_t(i * 13 + (i >> 9));
    const std::vector<uint8_t> oldFlash(kFlashSize, 0x11);
    int nFailed = 0;
    for (int n = GetParam() + 1;; n += kFirmwareShards) {
        SCOPED_TRACE("transfer " + std::to_string(n));
        brick->Revive();
        brick->flash = oldFlash;
        brick->bBootMode = true;
        ASSERT_TRUE(transport->openBrick(brick->BootResource(), true));
        brick->InjectFault(sim::ENxtFault::FailTransfer, n);
        bool bOk = transport->downloadFirmware(image.data(), int(image.size()));
        bool bInjected = brick->faults.bTriggered;
        if (bOk) {
            ASSERT_EQ(image, brick->flash) << "reported downloaded, but the flash differs";
            EXPECT_FALSE(brick->bBootMode);
        } else {
            ++nFailed;
            ASSERT_NE(std::string::npos, transport->lastErrorText().find("Firmware download failed"));
            // Still waiting in boot mode: a new attempt completes the download (checked at a
            // sample of the failures; each check is a whole download).
            if (brick->bBootMode && n % 250 == 1) {
                brick->Revive();
                ASSERT_TRUE(transport->openBrick(brick->BootResource(), true));
                ASSERT_TRUE(transport->downloadFirmware(image.data(), int(image.size())));
                ASSERT_EQ(image, brick->flash);
            }
        }
        transport->closeBrick(false);
        if (!bInjected) {
            EXPECT_TRUE(bOk);
            break;
        }
    }
    // Over two thousand transfers fail in all.
    EXPECT_GT(nFailed * kFirmwareShards, 2000);
}
INSTANTIATE_TEST_SUITE_P(Shards, NxtFirmwareFaultLoopTest, ::testing::Range(0, kFirmwareShards));

// A peer that corrupts, drops, delays, cuts short, repeats late or gives another handle in one
// reply, the Nth, for every N until a run meets no fault: the program download, the file manager's reads and
// the debugger's block reads end either done with exactly the brick's bytes or failed with a reason.
TEST_F(NxtFaultLoopTest, EveryOperationAgainstAMisbehavingPeerIsExactOrFailsWithAReason) {
    auto pPeer = std::make_shared<sim::CFaultyNxtBus>(world.usb);
    SetNxtBuses({pPeer});
    platform::nxt::destroyKestrafon(transport, 0);
    transport = platform::nxt::allocateKestrafon(nxt_test::OnAbort, nullptr, nullptr, nxt_test::LogText, 0);
    const std::vector<uint8_t> program = Counting(300, 5), logData = Counting(130, 9);
    for (size_t i = 0; i < brick->variables.size(); ++i)
        brick->variables[i] = uint8_t(i * 3 + 1);
    for (size_t i = 0; i < brick->screen.size(); ++i)
        brick->screen[i] = uint8_t(i ^ 0xA5);
    struct Operation {
        const char* pszName;
        std::function<bool(std::string& strWrong)> fnRun; // false: failed; strWrong: done but not exact
    };
    const Operation kOperations[] = {
        {"download",
         [&](std::string& strWrong) {
             bool bOk = transport->writeFile("prog.rxe", program.data(), int(program.size()), true);
             if (bOk && !brick->HasWholeFile("prog.rxe", program))
                 strWrong = "the brick does not hold the program";
             auto it = brick->files.find("prog.rxe");
             if (!bOk && it != brick->files.end() && !it->second.bComplete)
                 strWrong = "a half-written program is left on the brick";
             return bOk;
         }},
        {"file read",
         [&](std::string& strWrong) {
             std::vector<uint8_t> data(logData.size());
             bool bOk = transport->readFile("log.rdt", data.data(), int(data.size()));
             if (bOk && data != logData)
                 strWrong = "other bytes than the brick's";
             return bOk;
         }},
        {"file list",
         [&](std::string& strWrong) {
             CNxtFileList list;
             bool bOk = transport->listFiles("*.*", list);
             std::set<std::string> names(list.astrNames, list.astrNames + std::clamp(list.nCount, 0, 64));
             if (bOk && names != std::set<std::string>{"log.rdt", "prog.rxe"})
                 strWrong = "another list than the brick's";
             return bOk;
         }},
        {"variables",
         [&](std::string& strWrong) {
             std::vector<uint8_t> vars(150);
             bool bOk = transport->readVariables(100, 150, vars.data());
             for (size_t i = 0; bOk && i < vars.size(); ++i)
                 if (vars[i] != brick->variables[100 + i])
                     strWrong = "other variable bytes than the brick's";
             return bOk;
         }},
        {"screen",
         [&](std::string& strWrong) {
             std::vector<uint8_t> screen(brick->screen.size());
             bool bOk = transport->readScreen(screen.data(), int(screen.size()));
             if (bOk && screen != brick->screen)
                 strWrong = "another screen than the brick's";
             return bOk;
         }},
    };
    struct Fault {
        sim::EPeerFault eKind;
        size_t nByte;
        const char* pszName;
    };
    const Fault kFaults[] = {{sim::EPeerFault::Corrupt, 0, "type byte corrupted"},
                             {sim::EPeerFault::Corrupt, 1, "opcode corrupted"},
                             {sim::EPeerFault::Corrupt, 2, "status corrupted"},
                             {sim::EPeerFault::Drop, 0, "dropped"},
                             {sim::EPeerFault::Delay, 0, "late"},
                             {sim::EPeerFault::Truncate, 0, "cut short"},
                             {sim::EPeerFault::LateCopy, 0, "in time and again late"},
                             {sim::EPeerFault::OtherHandle, 0, "naming another handle"}};
    for (const Operation& op : kOperations) {
        for (const Fault& fault : kFaults) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(op.pszName) + ", reply " + std::to_string(n) + " " + fault.pszName);
                brick->Revive();
                brick->files.clear();
                brick->AddFile("prog.rxe", Counting(40, 1));
                brick->AddFile("log.rdt", logData);
                pPeer->faults->Arm(sim::EPeerFault::None, 0);
                ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
                pPeer->faults->Arm(fault.eKind, n, fault.nByte);
                std::string strWrong;
                const bool bOk = op.fnRun(strWrong);
                const bool bInjected = pPeer->faults->bTriggered;
                EXPECT_EQ("", strWrong) << "reported done";
                if (!bOk) {
                    EXPECT_FALSE(transport->lastErrorText().empty()) << "a failure says why";
                }
                transport->closeBrick(false);
                if (!bInjected) {
                    EXPECT_TRUE(bOk) << "a run without a fault succeeds: " << transport->lastErrorText();
                    break;
                }
            }
        }
    }
    SetNxtBuses({world.usb, world.bluetooth});
}

} // namespace
