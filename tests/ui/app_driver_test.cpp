// The window-test driver's own waits: a screenshot ends when the window has drawn, whatever draws
// it, and a window that goes while the driver runs events leaves no picture and no fault.
#include "app/wx/main_frame.h"
#include "ui/support/app_driver.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

namespace {

TEST(AppDriver, TheMainFrameCoveredByItsChildrenCountsAsPaintedOnceTheyDraw) {
    CAppDriver app;
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    // The frame itself gets no paint event where its panes and tabs cover it: the draw pass of
    // its children is the one to wait for.
    EXPECT_TRUE(app.WaitUntilPainted(app.Frame()));
    const std::string strShot = app.Screenshot("main_frame_painted");
    EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
    ASSERT_TRUE(app.Close());
}

TEST(AppDriver, AWindowGoneWhileTheScreenshotWaitsLeavesNoPicture) {
    CAppDriver app;
    ASSERT_TRUE(app.Start()) << "no display: run under xvfb-run";
    for (bool bPaintedOnly : {false, true}) {
        auto* pDialog = new wxDialog(app.Frame(), wxID_ANY, "Gone soon");
        auto* pLabel = new wxStaticText(pDialog, wxID_ANY, "a moment on the screen");
        pDialog->Show();
        // The first events the screenshot runs take the window away, as a finished transfer
        // takes its progress window.
        pDialog->CallAfter([pDialog] { pDialog->Destroy(); });
        const std::string strShot = bPaintedOnly ? app.Screenshot("gone_painted", app.Frame(), pDialog)
                                                 : app.Screenshot("gone", pDialog, pLabel);
        if (!bPaintedOnly) {
            EXPECT_EQ("", strShot) << "a picture of a window that is gone";
        } else {
            // Only the window it waited for went: the frame is still there to be taken.
            EXPECT_TRUE(CAppDriver::ImageHasContent(strShot)) << strShot;
        }
        EXPECT_EQ(nullptr, CAppDriver::FindOpenDialog("Gone soon"));
    }
    ASSERT_TRUE(app.Close());
}

} // namespace
