/*
 * Exchanges messages with a simulated robot and checks the bytes both ways, the link's counters
 * and its log. With complements on, a frame is 55 FF 00, each message byte followed by its
 * complement, then the sum of the message bytes and its complement. A reply starts with the
 * complement of the request's opcode, and a request that repeats the previous opcode goes out with
 * bit 0x08 flipped. Exchange takes the message, the reply length and, optionally, the number of
 * attempts. Injected faults count the reply's bytes from 0 at the 0x55 and are spent on one reply.
 */
#include "core/elapsed_time.h"
#include "core/opcodes.h"
#include "sim_link_fixture.h"

#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

TEST_P(AnyTowerLinkTest, AliveAndItsRepeatWithTheFlip) {
    ASSERT_TRUE(Exchange({opcAlive}, 1));
    EXPECT_EQ(Bytes({0xEF}), Reply());
    // The same opcode again goes out as 0x10 ^ 0x08 = 0x18, which is how the robot tells a new
    // message from a resent one.
    ASSERT_TRUE(Exchange({opcAlive}, 1));
    EXPECT_EQ(Bytes({0xE7}), Reply()) << "the repeat is answered with the complement of 0x18";
    ASSERT_TRUE(Exchange({opcAlive}, 1));
    EXPECT_EQ(Bytes({0xEF}), Reply()) << "a third goes out unflipped";
    Bytes sent = robot.ReceivedBytes();
    Bytes expected = {0x55, 0xFF, 0x00, 0x10, 0xEF, 0x10, 0xEF, 0x55, 0xFF, 0x00, 0x18,
                      0xE7, 0x18, 0xE7, 0x55, 0xFF, 0x00, 0x10, 0xEF, 0x10, 0xEF};
    EXPECT_EQ(expected, sent);
    EXPECT_TRUE(LogHas("Send  Message **<Alive>** ; length 1; " + ComplementText() + " 2.4K: 10"));
    EXPECT_TRUE(LogHas("Reply message **<Reply to 'Alive'>**; length 1: EF"));
    EXPECT_EQ(3, pLink->nSuccessfulMessages);
    // The index is the attempt that succeeded, so three exchanges answered at once all land in
    // slot 1. Slot 0 counts the exchanges that failed.
    EXPECT_EQ(3, pLink->anAttempts[1]);
    EXPECT_TRUE(pLink->bResponded);
}

TEST_P(AnyTowerLinkTest, VersionsAndValues) {
    ASSERT_TRUE(Exchange({opcGetVersion, 0x01, 0x03, 0x05, 0x07, 0x0B}, 9));
    EXPECT_EQ(Bytes({0xEA, 0x00, 0x03, 0x00, 0x01, 0x00, 0x07, 0x98, 0x00}), Reply());
    robot.SetFirmware(false);
    // The second request goes out as 0x1D, so the reply starts with 0xE2. With the firmware gone
    // its last four bytes are zero.
    ASSERT_TRUE(Exchange({opcGetVersion, 0x01, 0x03, 0x05, 0x07, 0x0B}, 9));
    EXPECT_EQ(Bytes({0xE2, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}), Reply())
        << "ROM only, sent flipped";
    robot.SetValue(0, 5, -2);
    // Values travel low byte first: -2 is 0xFFFE and arrives as FE FF.
    ASSERT_TRUE(Exchange({opcGetValue, 0x00, 0x05}, 3));
    EXPECT_EQ(Bytes({0xED, 0xFE, 0xFF}), Reply());
    ASSERT_TRUE(Exchange({opcSetSourceValueLong, 0x18, 0x3D, 0x00, 0x02, 0x02, 0x00}, 1));
    EXPECT_EQ(2, robot.GetValue(24, 61)) << "program number set";
    robot.SetMemory(0x8000, {1, 2, 3, 4});
    // The address is low byte first too, 00 80 for 0x8000, followed by the count of 4 bytes.
    ASSERT_TRUE(Exchange({opcUploadMemoryContents, 0x00, 0x80, 0x04}, 5));
    EXPECT_EQ(Bytes({0x9C, 1, 2, 3, 4}), Reply());
}

TEST_P(AnyTowerLinkTest, DownloadStatuses) {
    // The rows run in order against one robot and depend on each other: the blocks at the end need
    // the download that the fourth row begins. Lengths are low byte first, so 71 17 is 0x1771 =
    // 6,001, one byte more than fits. The block checksum is the sum of its data: 07 + 08 = 0F, so
    // 10 is refused.
    struct Row {
        Bytes msg;
        uint8_t nStatus;
    } rows[] = {
        {{opcTransferData, 0x01, 0x00, 0x01, 0x00, 0x07, 0x07}, 6}, // no download begun
        {{opcStartTaskDL, 0x00, 0x0B, 0x00, 0x10, 0x00}, 2},        // no task 11
        {{opcStartTaskDL, 0x00, 0x01, 0x00, 0x71, 0x17}, 1},        // 6,000 bytes of room
        {{opcStartTaskDL, 0x00, 0x01, 0x00, 0x02, 0x00}, 0},
        {{opcTransferData, 0x00, 0x00, 0x02, 0x00, 0x07, 0x08, 0x10}, 3}, // block checksum wrong
        {{opcTransferData, 0x00, 0x00, 0x02, 0x00, 0x07, 0x08, 0x0F}, 0},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(Exchange(row.msg, 2));
        // Only the status is compared, because the first reply byte depends on whether the opcode
        // went out flipped.
        EXPECT_EQ(row.nStatus, Reply()[1]) << int(row.msg[0]);
    }
    // Task 1 holds the two bytes of the accepted block; the refused one added nothing.
    EXPECT_EQ(2, robot.GetTaskSize(0, 1));
}

TEST_P(AnyTowerLinkTest, CorruptedReplyByteIsRetried) {
    // Byte 5 is the low byte of the value: 55 FF 00 ED 12 2C. It then disagrees with its
    // complement in byte 6, which is how the link notices.
    robot.InjectReplyFault(sim::EReplyFault::CorruptByte, 5);
    robot.SetValue(0, 5, 300);
    ASSERT_TRUE(Exchange({opcGetValue, 0x00, 0x05}, 3, 3));
    // 300 is 0x012C. The head is still 0xED, because a retry resends the message with the same
    // flip bit; only a new exchange changes it.
    EXPECT_EQ(Bytes({0xED, 0x2C, 0x01}), Reply());
    EXPECT_TRUE(LogHas("Retry (1) of Message"));
    EXPECT_TRUE(LogHas("Corrupted complement data received."));
    EXPECT_EQ(1, pLink->anAttempts[2]);
}

TEST_P(AnyTowerLinkTest, SilenceFailsAfterTheRetries) {
    robot.SetSilent(true);
    // Two attempts, so one retry is logged, yet the counters see a single message that failed.
    EXPECT_FALSE(Exchange({opcAlive}, 1, 2));
    EXPECT_TRUE(LogHas("No response from Robot to message <<Alive>>"));
    EXPECT_TRUE(LogHas("Retry (1) of Message"));
    EXPECT_EQ(1, pLink->anAttempts[0]);
    EXPECT_EQ(1, pLink->nTotalMessages);
    robot.SetSilent(false);
    EXPECT_TRUE(Exchange({opcGetValue, 0x00, 0x05}, 3)) << "the next exchange is not disturbed";
}

TEST_F(SimLinkTest, EchoMismatches) {
    // Two wrong echo bytes in this 11-byte frame are still tolerated and three are not.
    robot.CorruptNextEcho(2);
    EXPECT_TRUE(Exchange({opcGetValue, 0x00, 0x05}, 3));
    EXPECT_TRUE(LogHas("A few errors detected in echo-ed characters, but proceeding"));
    robot.CorruptNextEcho(3);
    EXPECT_FALSE(Exchange({opcGetValue, 0x00, 0x06}, 3));
    EXPECT_TRUE(LogHas("Too many mismatches/errors in echo characters"));
}

TEST_P(AnyTowerLinkTest, ByteByByteAndLateReplies) {
    robot.SetByteByByte(true, 3);
    robot.SetValue(0, 7, 0x1234);
    ASSERT_TRUE(Exchange({opcGetValue, 0x00, 0x07}, 3));
    EXPECT_EQ(Bytes({0xED, 0x34, 0x12}), Reply());
    robot.SetByteByByte(false);
    // Late beyond the wait for the rest of the reply: that attempt fails, a retry gets the value.
    robot.InjectReplyFault(sim::EReplyFault::LateByte, 6, 125);
    // Byte 6 is the complement of the value's low byte. Three attempts leave room for the one that
    // the delay spoils.
    ASSERT_TRUE(Exchange({opcGetValue, 0x00, 0x07}, 3, 3));
    EXPECT_EQ(Bytes({0xE5, 0x34, 0x12}), Reply()) << "the repeat went out flipped";
}

TEST_P(AnyTowerLinkTest, ComplementModeChangeIsAnsweredInTheNewMode) {
    // UARTNormalHeaders := 5: complements off; the reply already comes without them.
    ASSERT_TRUE(pLink->SendMessageAndGetReply(Bytes{0x05, 0x21, 0x12, 0x02, 0x05, 0x00}.data(), 6, 1, 2, true,
                                              false));
    EXPECT_FALSE(robot.IsComplementMode());
    // The last two arguments say whether complements are sent and whether they are expected back.
    // Both are off from here on, while the change above was still sent with them.
    ASSERT_TRUE(pLink->SendMessageAndGetReply(Bytes{0x10}.data(), 1, 1, 1, false, false));
    EXPECT_EQ(Bytes({0xEF}), Reply());
    // This writes 1 to the index after the complement setting, 0x13, which the robot takes as its
    // baud index.
    ASSERT_TRUE(pLink->SendMessageAndGetReply(Bytes{0x05, 0x21, 0x13, 0x02, 0x01, 0x00}.data(), 6, 1, 1,
                                              false, false));
    EXPECT_EQ(1, robot.GetBaudIndex());
}

TEST_P(AnyTowerLinkTest, MissingChecksumOnlyForAOneByteReply) {
    ASSERT_TRUE(pLink->SendMessageAndGetReply(Bytes{0x05, 0x21, 0x12, 0x02, 0x05, 0x00}.data(), 6, 1, 2, true,
                                              false));
    // Sends without complements and with a single attempt, so that a fault decides the result and
    // no retry can hide it.
    auto plain = [&](const Bytes& msg, int nReplyLength) {
        return pLink->SendMessageAndGetReply(msg.data(), int(msg.size()), nReplyLength, 1, false, false);
    };
    robot.InjectReplyFault(sim::EReplyFault::LoseByte, 4); // 55 FF 00 EF [EF]
    ASSERT_TRUE(plain({0x10}, 1));
    EXPECT_EQ(Bytes({0xEF}), Reply());
    EXPECT_TRUE(LogHas("**Checksum byte not received after 1 message chars. Pseudo checksum generated***"));
    robot.InjectReplyFault(sim::EReplyFault::LoseByte, 5); // 55 FF 00 DA 00 [DA]
    EXPECT_FALSE(plain({0x25, 0x00, 0x01, 0x00, 0x02, 0x00}, 2)) << "a status without its checksum";
    EXPECT_TRUE(LogHas("Not enough message reply bytes rec'd. Expected 3, received 2"));
    // Byte 4 is the checksum of a one-byte reply. The right opcode is enough for the link to
    // accept it, with only a log line.
    robot.InjectReplyFault(sim::EReplyFault::CorruptByte, 4);
    EXPECT_TRUE(plain({0x50}, 1)) << "a one-byte reply with a wrong checksum but the right opcode";
    EXPECT_TRUE(LogHas("Invalid checksum: Received"));
    // In a two-byte reply the checksum is byte 5. A status can't be confirmed by the opcode alone,
    // so here the same fault fails the exchange.
    robot.InjectReplyFault(sim::EReplyFault::CorruptByte, 5);
    EXPECT_FALSE(plain({0x25, 0x00, 0x01, 0x00, 0x02, 0x00}, 2));
}

TEST_F(SimLinkTest, KeepAliveAfterIdle) {
    // The time of the last write is set back, so the test needs no real idle time: 1,000 ms stays
    // under the limit of 2,500 ms and 2,600 ms passes it.
    pLink->nLastTransmitTime = pLink->Now() - MsecToTicks(1000);
    pLink->PollUnsolicitedInput(); // a late echo of the warm-up may still be taken here
    EXPECT_FALSE(robot.WaitForBytes(1, 50)) << "no keep-alive within 2,500 ms of the last write";
    pLink->nLastTransmitTime = pLink->Now() - MsecToTicks(2600);
    pLink->PollUnsolicitedInput();
    ASSERT_TRUE(robot.WaitForBytes(1, 1000));
    EXPECT_EQ(Bytes({0x00}), robot.ReceivedBytes());
    EXPECT_TRUE(LogHas("Serial tower keep alive byte '00' sent."));
}

TEST_P(AnyTowerLinkTest, UnsolicitedFrameIsDelivered) {
    // GetValue as a request nobody asked for: 12 05 01, each with its complement, then the
    // checksum 12 + 05 + 01 = 18 and its complement E7.
    robot.SendUnsolicited({0x55, 0xFF, 0x00, 0x12, 0xED, 0x05, 0xFA, 0x01, 0xFE, 0x18, 0xE7});
    for (int i = 0; i < 1000 && window.unsolicited.empty(); ++i) {
        // Polls until nothing more is taken, then sleeps, for about two seconds at most, since the
        // bytes arrive in their own time.
        while (pLink->PollUnsolicitedInput()) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(1u, window.unsolicited.size());
    EXPECT_EQ("GetValue", window.unsolicited[0].first);
    EXPECT_FALSE(window.unsolicited[0].second);
    // The received text holds the message bytes alone, without header, complements or checksum.
    EXPECT_EQ(std::string("\x12\x05\x01", 3), pLink->strReceivedText);
}

TEST_P(AnyTowerLinkTest, PulledCableFailsCleanly) {
    ASSERT_TRUE(Exchange({opcAlive}, 1));
    robot.PullCable();
    EXPECT_FALSE(Exchange({opcGetValue, 0x00, 0x05}, 3, 2));
    pLink->PollUnsolicitedInput(); // nothing hangs on a line that is gone
    pLink->Close();
    EXPECT_FALSE(pLink->IsOpen());
}

// Every failed exchange leaves the link's reason for it, so a failure box can say why.
TEST_F(SimLinkTest, EachFailureKeepsItsReasonAsTheLastError) {
    robot.SetSilent(true);
    EXPECT_FALSE(Exchange({opcAlive}, 1));
    EXPECT_EQ("No response from Robot to message <<Alive>>", pLink->strLastCommError);
    robot.SetSilent(false);
    robot.CorruptNextEcho(3);
    EXPECT_FALSE(Exchange({opcGetValue, 0x00, 0x06}, 3));
    EXPECT_EQ("Too many mismatches/errors in echo characters", pLink->strLastCommError);
    // The fault spoils one reply only, so this fails because Exchange makes a single attempt
    // unless told otherwise.
    robot.InjectReplyFault(sim::EReplyFault::CorruptByte, 5);
    EXPECT_FALSE(Exchange({opcGetValue, 0x00, 0x05}, 3));
    // Only the beginning is compared, as details may follow it.
    EXPECT_EQ(0u, pLink->strLastCommError.find("Corrupted complement data received."))
        << pLink->strLastCommError;
    robot.InjectReplyFault(sim::EReplyFault::LoseByte, 6);
    EXPECT_FALSE(Exchange({opcGetValue, 0x00, 0x05}, 3));
    EXPECT_FALSE(pLink->strLastCommError.empty());
}

// A write the port refuses is one failed send, with the port's reason, and no reply is awaited.
TEST_F(SimLinkTest, AFailedWriteIsOneFailedSendWithItsReason) {
    ASSERT_TRUE(Exchange({opcAlive}, 1));
    robot.PullCable();
    // The loss is noticed some time after the cable is pulled. Waiting for it makes the exchange
    // below fail at its write and not at a missing reply.
    for (int i = 0; i < 2000 && !IsSerialPortLost(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int nBefore = pLink->nTotalMessages;
    // Three attempts are allowed, so the missing retry shows that a refused write ends the
    // exchange at once.
    EXPECT_FALSE(Exchange({opcGetValue, 0x00, 0x05}, 3, 3));
    EXPECT_EQ(0u, pLink->strLastCommError.find("Failure writing the ")) << pLink->strLastCommError;
    EXPECT_EQ(nBefore + 1, pLink->nTotalMessages) << "counted once";
    EXPECT_FALSE(LogHas("Retry (1) of Message")) << "not retried";
}

TEST_F(SimLinkTest, TowerPresence) {
    EXPECT_TRUE(pLink->CheckTowerPresent());
    // The seam takes a plain function, so the lambda can capture nothing and the flag must be
    // static. A tower counts as present only when CTS follows RTS, so a line stuck at either level
    // must fail.
    static bool s_bStuckCts = true;
    auto pfnStuck = [](const std::string&, bool) { return s_bStuckCts; };
    platform::PfnPseudoTerminalCts pfnPrevious = platform::SetPseudoTerminalCtsSeam(pfnStuck);
    EXPECT_FALSE(pLink->CheckTowerPresent()) << "CTS on while RTS is off";
    s_bStuckCts = false;
    EXPECT_FALSE(pLink->CheckTowerPresent()) << "CTS stays off after RTS is raised";
    // The seam outlives this test, so the previous one has to go back.
    platform::SetPseudoTerminalCtsSeam(pfnPrevious);
}

// Failures right after long replies, again and again: the weak-battery warning, once per run.
TEST_F(SimLinkTest, WeakTowerBatteryWarning) {
    platform::CScriptedModalHook hook;
    const Bytes versions = {0x15, 0x01, 0x03, 0x05, 0x07, 0x0B};
    // Each round is a long reply of 9 bytes and then one failure. The warning comes with the 31st
    // failure, and the 32nd round shows that it isn't repeated.
    for (int i = 0; i < 32; ++i) {
        robot.SetSilent(false);
        ASSERT_TRUE(Exchange(versions, 9));
        robot.SetSilent(true);
        EXPECT_FALSE(Exchange({opcAlive}, 1));
        ShowPendingLinkNotices(); // as the idle pass does once "Messaging" is free
        EXPECT_EQ(i < 30 ? 0u : 1u, hook.Requests().size()) << "after " << i + 1 << " failures";
    }
    ASSERT_EQ(1u, hook.Requests().size());
    EXPECT_NE(std::string::npos, hook.Requests()[0].strText.find("(100%)")) << hook.Requests()[0].strText;
    EXPECT_EQ(0u, hook.Requests()[0].strText.find("Messaging failure mode indicates"));
}

// The exchanges of a transfer worker find the weak battery: the box waits for the user on the
// user-interface thread, with "Messaging" free for the link.
TEST_F(SimLinkTest, WeakBatteryBoxIsShownOnTheUserInterfaceThreadWithTheLinkFree) {
    // Stands in for the message box and records how it was asked for. Both flags are only ever
    // and-ed, so one wrong call leaves them false.
    class CWatchingHook : public platform::IModalHook {
      public:
        platform::ModalAnswer Ask(const platform::ModalRequest& request) override {
            texts.push_back(request.strText);
            bOnUserInterfaceThread = bOnUserInterfaceThread && IsUserInterfaceThread();
            // The lock is tried from another thread, so that a lock held by the asking thread
            // itself would show as taken. The join comes before the answer, because the probe
            // writes to this object.
            std::thread other([this] {
                platform::CNamedLockGuard lock(g_commLinkLock, 0);
                bLinkFree = bLinkFree && lock.IsLocked();
            });
            other.join();
            platform::ModalAnswer answer;
            answer.nResult = IDOK;
            return answer;
        }
        std::vector<std::string> texts;
        bool bOnUserInterfaceThread = true;
        bool bLinkFree = true;
    } hook;
    platform::IModalHook* pPrevious = platform::SetModalHook(&hook);
    // Enough rounds to pass the 31 failures that the warning needs, all of them off the
    // user-interface thread.
    std::thread worker([&] {
        const Bytes versions = {0x15, 0x01, 0x03, 0x05, 0x07, 0x0B};
        for (int i = 0; i < 32; ++i) {
            robot.SetSilent(false);
            Exchange(versions, 9);
            robot.SetSilent(true);
            Exchange({opcAlive}, 1);
        }
    });
    // After the join the hook's texts can be read without a race.
    worker.join();
    EXPECT_TRUE(hook.texts.empty()) << "nothing shown by the worker";
    ShowPendingLinkNotices();
    // The second call must find nothing left: the notice is shown once.
    ShowPendingLinkNotices();
    // The hook is a local object, so it is taken out before the ASSERT below, which may leave the
    // function early.
    platform::SetModalHook(pPrevious);
    ASSERT_EQ(1u, hook.texts.size());
    EXPECT_EQ(0u, hook.texts[0].find("Messaging failure mode indicates"));
    EXPECT_TRUE(hook.bOnUserInterfaceThread);
    EXPECT_TRUE(hook.bLinkFree);
}

TEST_F(SimLinkTest, FillCharactersAreSentAndTheirEchoTaken) {
    pLink->SendFillCharacters();
    ASSERT_TRUE(robot.WaitForBytes(5, 1000));
    EXPECT_EQ(Bytes(5, 0x55), robot.ReceivedBytes());
    // The fill bytes' echo must be gone by now, or it would be taken for part of this exchange.
    ASSERT_TRUE(Exchange({opcAlive}, 1)) << "the robot ignores fill bytes";
}

TEST_P(AnyTowerLinkTest, WriteLongerThanOneBufferIsRefused) {
    Bytes big(2000, 0x55);
    EXPECT_FALSE(pLink->WriteBytes(big.data(), int(big.size())));
    EXPECT_FALSE(robot.WaitForBytes(1, 30)) << "nothing of it was sent";
}

// Every byte of the reply corrupted in turn, and lost in turn: success after a retry, or a clean
// failure, never a wrong value taken for right.
TEST_P(AnyTowerLinkTest, FaultLoopOverTheReplyBytes) {
    robot.SetValue(0, 9, 0x0A0B);
    // The header's 3 bytes, the 3 reply bytes with their complements, and the checksum with its
    // own: 11 positions to spoil.
    const int nFrame = 3 + 2 * 3 + 2;
    for (sim::EReplyFault eFault :
         {sim::EReplyFault::CorruptByte, sim::EReplyFault::LoseByte, sim::EReplyFault::DoubleByte}) {
        for (int n = 0; n < nFrame; ++n) {
            SCOPED_TRACE(::testing::Message() << "fault " << int(eFault) << " at byte " << n);
            robot.InjectReplyFault(eFault, n);
            // Clears the last round's value, so that a stale reply can't pass for a new one.
            pLink->strLinkReply.clear();
            bool bOk = Exchange({opcGetValue, 0x00, 0x09}, 3, 2);
            if (bOk)
                EXPECT_EQ(Bytes({0xED, 0x0B, 0x0A}), Reply());
            else
                EXPECT_TRUE(LogHas("Retry (1) of Message"));
            // Besides showing recovery, this puts another opcode between two GetValue requests, so
            // each goes out unflipped and its reply starts with 0xED.
            ASSERT_TRUE(Exchange({opcAlive}, 1, 2)) << "the link recovers";
        }
    }
}

// The far end of the line closes while the link is idle, while an exchange waits for its reply
// and while the unasked input is polled: one report of the loss each time, the watch thread stops
// waiting on the dead port, nothing succeeds, and the link opens again on the robot plugged back.
TEST_F(SimLinkTest, PulledCableIsReportedOnceAndTheLinkOpensAgain) {
    const std::string strLost = "Communication link lost on '";
    // Each matching log line adds 1. The text stops at the quote because the port's name follows
    // it.
    auto lossReports = [&] {
        int n = 0;
        for (const std::string& strLine : LogLines())
            n += strLine.find(strLost) != std::string::npos;
        return n;
    };
    // Waits up to about two seconds and returns the state at the end, so a loss noticed during the
    // last sleep still counts.
    auto waitForLoss = [] {
        for (int i = 0; i < 2000 && !IsSerialPortLost(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return IsSerialPortLost();
    };
    std::unique_ptr<sim::CSimulatedRcx> pBack;
    sim::CSimulatedRcx* pRobot = &robot;
    for (const char* pszWhen : {"idle", "exchange", "poll"}) {
        SCOPED_TRACE(pszWhen);
        const std::string strWhen = pszWhen;
        ASSERT_TRUE(Exchange({opcAlive}, 1, 2));
        // Each round counts its own loss reports, so the earlier ones must go.
        ClearLog();
        if (strWhen == "idle") {
            pRobot->PullCable();
        } else if (strWhen == "exchange") {
            // A silent robot keeps the exchange waiting for its reply. The other thread pulls the
            // cable once at least one new byte has arrived, or after 1,000 ms.
            pRobot->SetSilent(true);
            std::thread puller([pRobot] {
                pRobot->WaitForBytes(pRobot->ReceivedBytes().size() + 1, 1000);
                pRobot->PullCable();
            });
            EXPECT_FALSE(Exchange({opcGetValue, 0x00, 0x05}, 3, 5));
            puller.join();
        } else {
            // Pulled from another thread, so that the line can go while this one is inside a poll.
            std::thread puller([pRobot] { pRobot->PullCable(); });
            for (int i = 0; i < 2000 && !IsSerialPortLost(); ++i) {
                pLink->PollUnsolicitedInput();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            puller.join();
        }
        ASSERT_TRUE(waitForLoss());
        // Taken only after the loss is known; the exchange, the poll and the 50 ms below must not
        // raise it.
        long nWakes = WatchThreadWakeCount();
        EXPECT_FALSE(Exchange({opcAlive}, 1, 2)) << "nothing reaches a robot that is gone";
        pLink->PollUnsolicitedInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(nWakes, WatchThreadWakeCount()) << "the watch thread no longer waits on the dead port";
        // Still one report, although the exchange and the poll have both used the dead port since.
        EXPECT_EQ(1, lossReports());

        // The new robot is built before the old one of an earlier round is destroyed, and pRobot
        // must then follow it. It has a port path of its own, which the link needs before it
        // opens.
        pBack = std::make_unique<sim::CSimulatedRcx>();
        pRobot = pBack.get();
        pLink->strPortName = pRobot->GetPortPath();
        std::string strError;
        ASSERT_TRUE(pLink->Open(strError)) << strError;
        ASSERT_TRUE(pLink->SetupPort(0, 2, strError, true, true)) << strError;
        EXPECT_FALSE(IsSerialPortLost());
        ASSERT_TRUE(pRobot->WaitForBytes(6, 1000)) << "the warm-up reached the robot";
        ASSERT_TRUE(Exchange({opcAlive}, 1, 2)) << "the link works again";
    }
}

// Runs each TEST_P above twice, with false for the serial tower and true for the USB one; the
// TEST_F tests run once.
INSTANTIATE_TEST_SUITE_P(Towers, AnyTowerLinkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Usb" : "Serial";
                         });

} // namespace
