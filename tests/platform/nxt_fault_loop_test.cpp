// One NXT file write and one firmware download with the Nth pipe transfer failing, for every N
// until a run meets no fault: each run ends in success or a clean failure text, success means
// the brick holds exactly what was sent, and the transport works again once the fault is gone.
#include "nxt_test_support.h"
#include "platform/nxt/samba.h"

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

TEST_F(NxtFaultLoopTest, FirmwareDownloadWithEveryTransferFailingInTurn) {
    std::vector<uint8_t> image(kFlashSize, 0xFF);
    for (size_t i = 0; i < 150000; ++i)
        image[i] = uint8_t(i * 13 + (i >> 9));
    const std::vector<uint8_t> oldFlash(kFlashSize, 0x11);
    int nFailed = 0;
    for (int n = 1;; ++n) {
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
    EXPECT_GT(nFailed, 2000);
}

} // namespace
