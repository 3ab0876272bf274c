// The application installs the NXT link's wait side: Bluetooth search, pairing and connect show
// their popups and run off the user-interface thread.
#include "link/nxt_link.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(NxtWaitPopups, TheApplicationInstallsThem) {
    CAppDriver app;
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    INxtLinkWaitUi* pInstalled = SetNxtLinkWaitUi(nullptr);
    SetNxtLinkWaitUi(pInstalled);
    ASSERT_NE(nullptr, pInstalled);
    const std::thread::id idUi = std::this_thread::get_id();
    std::atomic<bool> bOffUi{false};
    EXPECT_TRUE(pInstalled->RunWithWaitPopup("Bluetooth Connection", "Connecting", [&] {
        bOffUi = std::this_thread::get_id() != idUi;
        return true;
    }));
    EXPECT_TRUE(bOffUi);
}
